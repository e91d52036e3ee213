#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "RenderRun.h"

namespace {

// Outputs as the program names them: a private file through a link keeps
// its mode and the link, and a name of the file system's longest length is
// written.
TEST(RenderProgram, OutputsThroughLinksAndOfTheLongestNames)
{
    RunFolder folder;
    writeWholeFile(folder / "private.txt", "old");
    std::filesystem::permissions(folder / "private.txt",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink("private.txt", folder / "link.txt");
    const std::string longest(static_cast<std::size_t>(::pathconf(folder.path().c_str(), _PC_NAME_MAX)), 'n');
    const RenderRun run = folder.run({"--focal", "100", "--rays", "154", "--log", "link.txt", "--svg", longest});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt"));
    EXPECT_EQ(readWholeFile(folder / "private.txt"), readWholeFile(folder / "link.txt"));
    EXPECT_TRUE(readWholeFile(folder / "private.txt").starts_with("Parabola opening left"))
        << readWholeFile(folder / "private.txt");
    EXPECT_EQ(std::filesystem::status(folder / "private.txt").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(readWholeFile(folder / longest).starts_with("<?xml"));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.txt", longest, "private.txt"}));
}

// A name of one of the program's open files is written where the file
// stands, after what was written there before, as "-" is. (Never
// /dev/stdout itself: a fault would replace it for the whole machine.)
TEST(RenderProgram, NamesOfOpenFilesAreWrittenWhereTheyStand)
{
    RunFolder folder;
    const RenderRun files = folder.run({"--focal", "100", "--rays", "154", "--log", "m.txt", "--svg", "m.svg"});
    ASSERT_EQ(files.status, 0);
    const std::string expected = readWholeFile(folder / "m.txt") + readWholeFile(folder / "m.svg");
    std::filesystem::create_symlink("/proc/self/fd/1", folder / "out");
    for (const auto& [log, svg] : std::vector<std::pair<std::string, std::string>>{
             {"/dev/fd/1", "/proc/self/fd/1"}, {"out", "/dev/fd/1"}, {"-", "out"}}) {
        const RenderRun run = folder.run({"--focal", "100", "--rays", "154", "--log", log, "--svg", svg});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected) << log << ' ' << svg;
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "out"));
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"m.svg", "m.txt", "out"}));
    }
}

}  // namespace
