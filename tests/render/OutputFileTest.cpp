#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "RenderRun.h"

namespace {

using mirror::OutputFile;
namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path)
{
    struct stat status { };
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

std::string writeError(const std::string& name, const std::string& contents)
{
    try {
        OutputFile::write(name, contents);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// The old file's mode stays whatever the umask, even where it is narrower
// or wider than a new file's.
TEST(OutputFile, KeepsTheReplacedFilesMode)
{
    const mode_t oldMask = ::umask(022);
    for (const mode_t mode : {0600, 0640, 0666, 0700, 0444}) {
        RunFolder folder;
        const fs::path path = folder / "m.txt";
        writeWholeFile(path, "old");
        ::chmod(path.c_str(), mode);
        OutputFile::write(path, "new");
        EXPECT_EQ(readWholeFile(path), "new");
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
    }
    RunFolder folder;
    OutputFile::write(folder / "new.txt", "new");
    EXPECT_EQ(modeOf(folder / "new.txt"), 0644u);
    ::umask(oldMask);
}

TEST(OutputFile, KeepsTheReplacedFilesOwnerWhereAllowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    RunFolder folder;
    const fs::path path = folder / "m.txt";
    writeWholeFile(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    OutputFile::write(path, "new");
    struct stat status { };
    ::stat(path.c_str(), &status);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
}

// A link is written through, relative or absolute, one link or a chain, into
// another folder: the link stays and its file is replaced there, with no
// temporary left in either folder.
TEST(OutputFile, WritesThroughSymbolicLinks)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        std::string given;
        std::string written;
    };
    const std::vector<Case> cases{
        {{{"link", "target"}}, "link", "target"},
        {{{"link", "sub/target"}}, "link", "sub/target"},
        {{{"sub/link", "../target"}}, "sub/link", "target"},
        {{{"a", "b"}, {"b", "sub/target"}}, "a", "sub/target"},
        {{{"link", "target"}}, "./link", "target"},
    };
    for (const Case& test : cases) {
        RunFolder folder;
        fs::create_directory(folder / "sub");
        writeWholeFile(folder / test.written, "old");
        ::chmod((folder / test.written).c_str(), 0600);
        for (const auto& [name, to] : test.links)
            fs::create_symlink(to, folder / name);
        OutputFile::write(folder / test.given, "new");
        EXPECT_EQ(readWholeFile(folder / test.written), "new") << test.given;
        EXPECT_EQ(modeOf(folder / test.written), 0600u) << test.given;
        for (const auto& [name, to] : test.links) {
            EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
            EXPECT_EQ(fs::read_symlink(folder / name), to);
        }
        std::vector<std::string> expected{"sub"};
        for (const auto& [name, to] : test.links)
            if (!name.starts_with("sub/"))
                expected.push_back(name);
        if (!test.written.starts_with("sub/"))
            expected.push_back(test.written);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.names(), expected) << test.given;
    }
}

// A link that leads nowhere would make a file the user did not name.
TEST(OutputFile, RefusesLinksThatLeadNowhere)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> links;
        std::string error;
    };
    const std::vector<Case> cases{
        {{{"link", "missing"}}, "No such file or directory"},
        {{{"link", "nofolder/target"}}, "No such file or directory"},
        {{{"a", "b"}, {"b", "a"}}, "Too many levels of symbolic links"},
    };
    for (const Case& test : cases) {
        RunFolder folder;
        for (const auto& [name, to] : test.links)
            fs::create_symlink(to, folder / name);
        const std::vector<std::string> before = folder.names();
        EXPECT_EQ(writeError(folder / test.links.front().first, "new"), test.error);
        EXPECT_EQ(folder.names(), before);
    }
}

// Other names of the file keep the old contents: writing in place could
// leave it half written.
TEST(OutputFile, AHardLinkedNameGetsANewFile)
{
    RunFolder folder;
    writeWholeFile(folder / "m.txt", "old");
    fs::create_hard_link(folder / "m.txt", folder / "other.txt");
    OutputFile::write(folder / "m.txt", "new");
    EXPECT_EQ(readWholeFile(folder / "m.txt"), "new");
    EXPECT_EQ(readWholeFile(folder / "other.txt"), "old");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"m.txt", "other.txt"}));
}

// The temporary's name is short enough for any name the file system takes.
TEST(OutputFile, NamesUpToTheFileSystemsLimit)
{
    const long longest = ::pathconf(fs::temp_directory_path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 16);
    for (const std::size_t length : {std::size_t{1}, std::size_t(longest) - 8, std::size_t(longest)}) {
        RunFolder folder;
        const std::string name(length, 'n');
        OutputFile::write(folder / name, "first");
        OutputFile::write(folder / name, "second");
        EXPECT_EQ(readWholeFile(folder / name), "second") << length;
        EXPECT_EQ(folder.names(), std::vector<std::string>{name});
    }
    RunFolder folder;
    EXPECT_EQ(writeError(folder / std::string(std::size_t(longest) + 1, 'n'), "x"), "File name too long");
    EXPECT_TRUE(folder.names().empty());
}

// Pieces make one file, which appears only at commit(); an output given up
// leaves the old file and nothing beside it.
TEST(OutputFile, PiecesAppearWholeOnCommit)
{
    RunFolder folder;
    const fs::path path = folder / "m.txt";
    writeWholeFile(path, "old");
    {
        OutputFile file(path);
        file.append("one ");
        file.append(std::string(3 << 20, 'x'));
        EXPECT_EQ(readWholeFile(path), "old");
    }
    EXPECT_EQ(readWholeFile(path), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"m.txt"});
    {
        OutputFile file(folder / "new.txt");
        file.append("one ");
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"m.txt"});
    OutputFile file(path);
    file.append("one ");
    file.append("two");
    file.commit();
    EXPECT_EQ(readWholeFile(path), "one two");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"m.txt"});
}

TEST(OutputFile, ErrorsLeaveNothing)
{
    RunFolder folder;
    fs::create_directory(folder / "sub");
    writeWholeFile(folder / "file", "old");
    struct Case {
        std::string name;
        std::string error;
    };
    for (const Case& test : std::vector<Case>{
             {"sub", "Is a directory"},
             {"sub/", "Is a directory"},
             {"missing/m.txt", "No such file or directory"},
             {"file/m.txt", "Not a directory"},
         }) {
        EXPECT_EQ(writeError(folder / test.name, "new"), test.error) << test.name;
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"file", "sub"}));
        EXPECT_TRUE(fs::is_empty(folder / "sub"));
    }
}

}  // namespace
