#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "MirrorSession.h"
#include "RasterCanvas.h"
#include "RenderRun.h"
#include "ScriptedSession.h"
#include "SessionScript.h"
#include "TextLog.h"
#include "support/ExpectedLog.h"
#include "support/SessionScripts.h"

using namespace mirror;

namespace {

// Also goes unescaped into the regular expressions of the error cases, so it must hold no
// character with a special meaning there.
const std::string prefix = "tovanel-render: ";

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    // 0 would be a real PNG colour type, greyscale, so -1 marks a header that was not read.
    int colorType = -1;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, as RasterCanvas holds them
};

// The PNG decoded by libpng, with the header's depth and colour type.
Image decodePng(const std::filesystem::path& path)
{
    Image image;
    const std::string bytes = readWholeFile(path);
    // Depth and colour type are bytes 24 and 25 of a PNG: after 8 bytes of signature, 8 of chunk
    // length and name, and 4 each of width and height. They are read by hand because the
    // simplified libpng calls convert to the format asked for.
    if (bytes.size() < 26)
        return image;
    image.bitDepth = static_cast<unsigned char>(bytes[24]);
    image.colorType = static_cast<unsigned char>(bytes[25]);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return image;
    // Must follow begin_read, which sets the file's own format, and come before PNG_IMAGE_SIZE,
    // which computes the buffer from it: 3 bytes a pixel.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return image;
    }
    // Set only after a full decode, so a broken PNG stays 0 x 0 and fails the size checks.
    image.width = png.width;
    image.height = png.height;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        image.pixels.push_back(0xFF000000u | std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return image;
}

// A script run by the core alone, drawn into a raster.
struct ScriptedRun {
    explicit ScriptedRun(const std::string& scriptText)
    {
        const SessionScript script = SessionScript::parse(scriptText);
        EXPECT_FALSE(script.error());
        session.run(script);
    }

    RasterCanvas canvas{ScriptedSession::startWidth, ScriptedSession::startHeight};
    ScriptedSession session{canvas};
};

// The PNG is 8-bit RGB and holds exactly the raster's pixels.
void expectPngIsRaster(const std::filesystem::path& png, const RasterCanvas& raster)
{
    const Image image = decodePng(png);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_RGB);
    // The sizes must agree before the copy below, which takes as many pixels from the raster as
    // the PNG has. ASSERT leaves only this function, not the calling test.
    ASSERT_EQ(image.width, static_cast<std::uint32_t>(raster.width()));
    ASSERT_EQ(image.height, static_cast<std::uint32_t>(raster.height()));
    const std::vector<std::uint32_t> expected(raster.pixels(), raster.pixels() + image.pixels.size());
    EXPECT_TRUE(image.pixels == expected) << "the PNG's pixels differ from the raster's";
}

std::string reportLines(const std::vector<Failure>& failures)
{
    std::string text;
    for (const Failure& failure : failures)
        text += prefix + std::string(failure.text()) + '\n';
    return text;
}

// Every session script: the log and the reports of the exact reference
// model, and the picture of ScriptedSession, pixel for pixel.
TEST(RenderProgram, SessionScriptsGiveTheReferenceLogsReportsAndPicture)
{
    const std::vector<std::filesystem::path> scripts = sessionScripts();
    ASSERT_FALSE(scripts.empty()) << "no session scripts in " << sessionsDir();
    for (const std::filesystem::path& path : scripts) {
        const std::string name = path.stem().string();
        SCOPED_TRACE(name);
        RunFolder folder;
        const RenderRun run = folder.run({"--script", path.string(), "--log", "m.txt", "--png", "m.png"});
        const std::string reports = readWholeFile(sessionsDir() / (name + ".reports"));
        std::string expectedErr;
        std::istringstream lines(reports);
        for (std::string line; std::getline(lines, line);)
            expectedErr += prefix + line + '\n';
        EXPECT_EQ(run.status, reports.empty() ? 0 : 1);
        EXPECT_EQ(run.err, expectedErr);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(readWholeFile(folder / "m.txt"), readWholeFile(sessionsDir() / (name + ".log")));

        const ScriptedRun expected(readWholeFile(path));
        if (expected.canvas.width() > 0 && expected.canvas.height() > 0)
            expectPngIsRaster(folder / "m.png", expected.canvas);
    }
}

// The rows include both edges, 0 and 408, and the middle row 204 of the default 409 rows. The
// order matters, as clicks below repeats it.
const std::string defaultRows = "100,154,29,0,408,200,202,204";

struct ShortFormCase {
    std::vector<std::string> options;
    std::string script;  // the same session as events
    std::string expectedLog;  // a file in tests/data, or "" for an empty log
};

// The short form is the options, the first showing, the clicks and a paint.
TEST(RenderProgram, ShortFormGivesTheReferenceLogAndThePicture)
{
    const std::string clicks = "activate\nclick 100\nclick 154\nclick 29\nclick 0\nclick 408\nclick 200\n"
                               "click 202\nclick 204\npaint\n";
    const ShortFormCase cases[] = {
        {{"--focal", "100", "--rays", defaultRows}, clicks, "log_reflected1_tangent1.txt"},
        {{"--focal", "100", "--rays", defaultRows, "--no-tangent"},
         "tangent off\n" + clicks,
         "log_reflected1_tangent0.txt"},
        {{"--rays", defaultRows, "--incoming-only", "--focal=100"},
         "lines incoming\n" + clicks,
         "log_reflected0_tangent1.txt"},
        {{"--focal", "100", "--incoming-only", "--no-tangent", "--rays", defaultRows},
         "tangent off\nlines incoming\n" + clicks,
         "log_reflected0_tangent0.txt"},
        {{"--focal", "100", "--rays", defaultRows, "--no-calculations"}, "calculations off\n" + clicks, ""},
        {{"--size", "480x300", "--focal", "37", "--rays", "-300,-1,1,50,99,149,151,260,299,300,1000"},
         "size 480 300\nfocal 37\nactivate\nclick -300\nclick -1\nclick 1\nclick 50\nclick 99\nclick 149\n"
         "click 151\nclick 260\nclick 299\nclick 300\nclick 1000\npaint\n",
         "log_focus37_480x300.txt"},
    };
    for (const ShortFormCase& c : cases) {
        SCOPED_TRACE(c.script);
        RunFolder folder;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--log", "m.txt", "--png", "m.png"});
        const RenderRun run = folder.run(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        const std::string log = c.expectedLog.empty() ? "" : readExpectedLog(c.expectedLog) + '\n';
        EXPECT_EQ(readWholeFile(folder / "m.txt"), log);
        expectPngIsRaster(folder / "m.png", ScriptedRun(c.script).canvas);
    }
}

// Without an output option, and with "-", the log goes to standard output;
// "-" as the script reads standard input.
TEST(RenderProgram, StandardStreams)
{
    const std::string expected = readExpectedLog("log_reflected1_tangent1.txt") + '\n';
    RunFolder folder;
    EXPECT_EQ(folder.run({"--focal", "100", "--rays", defaultRows}).out, expected);
    EXPECT_EQ(folder.run({"--focal", "100", "--rays", defaultRows, "--log", "-", "--png", "m.png"}).out, expected);
    const RenderRun piped = folder.run({"--script", "-"},
                                       "focal 100\nactivate\nclick 100\nclick 154\nclick 29\n"
                                       "click 0\nclick 408\nclick 200\nclick 202\nclick 204\n"
                                       "paint\n");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, expected);
    // Only the PNG was written: "-" did not become a file name.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"m.png"});
}

// The separator comes before the script's own events, which may change it.
TEST(RenderProgram, DecimalSeparator)
{
    RunFolder folder;
    const RenderRun comma = folder.run({"--separator", ",", "--focal", "100", "--rays", "154"});
    EXPECT_NE(comma.out.find("     X = (-1/400)Y^2 + (204/200)Y + 486,96\n"), std::string::npos) << comma.out;
    // The separator event stands after the click yet before the paint, and the slope still comes
    // out as 0;25.
    writeWholeFile(folder / "s.script", "activate\nclick 154\nseparator ;\npaint\n");
    const RenderRun overridden = folder.run({"--separator", ",", "--script", "s.script"});
    EXPECT_NE(overridden.out.find("     Slope is 0;25, angle from vertical is 14;0\u00B0\n"), std::string::npos)
        << overridden.out;
}

// A failing paint is reported as the window reports it, exit status 1, and
// the outputs show what the window shows: the drawing and the log up to the
// fault.
TEST(RenderProgram, FailingPaintReportsAndStillWrites)
{
    RunFolder folder;
    const RenderRun run =
        folder.run({"--focal", "64", "--rays", "10,204,300", "--log", "m.txt", "--png", "m.png", "--svg", "m.svg"});
    const ScriptedRun expected("focal 64\nactivate\nclick 10\nclick 204\nclick 300\npaint\n");
    ASSERT_EQ(expected.session.reports().size(), 1u);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, prefix + "Floating point division by zero.\n");
    EXPECT_EQ(readWholeFile(folder / "m.txt"), std::string(expected.session.log().text()) + '\n');
    expectPngIsRaster(folder / "m.png", expected.canvas);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"m.png", "m.svg", "m.txt"}));

    const RenderRun zero = folder.run({"--focal", "0", "--rays", "120", "--log", "z.txt"});
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.err, reportLines(ScriptedRun("focal 0\nactivate\nclick 120\npaint\n").session.reports()));
}

// --- Errors ---

struct ErrorCase {
    std::vector<std::string> arguments;
    std::string input;  // standard input
    int status;
    // Dots in fixed text need escaping; an unescaped .* skips wording but not a line break, so the
    // number of lines is still checked.
    std::string err;  // a regular expression for the whole of stderr
};

// Ends the errors in the command line itself; errors in a script or with a file come without it.
const std::string tryHelp = "Try 'tovanel-render --help' for more information\\.\n";

// Every error has its message and exit status, and writes nothing: the
// folder holds only what was there before (a script, an old output).
TEST(RenderProgram, ErrorsHaveTheirMessageAndStatusAndWriteNothing)
{
    // Limits are tested one step outside: 2147483648 is one above the largest 32-bit integer,
    // 10001 one above the largest side.
    const ErrorCase cases[] = {
        {{"--focal", "100", "--rays", "1,x", "--png", "m.png"},
         "",
         2,
         prefix + "bad value \"1,x\" for --rays: rows as whole numbers in the 32-bit range, separated by commas\n"
             + tryHelp},
        {{"--focal", "100", "--rays", "1,,2"}, "", 2, prefix + "bad value \"1,,2\" for --rays: .*\n" + tryHelp},
        {{"--focal", "100", "--rays", "2147483648"},
         "",
         2,
         prefix + "bad value \"2147483648\" for --rays: .*\n" + tryHelp},
        {{"--focal", "100", "--size", "0x", "--log", "m.txt"},
         "",
         2,
         prefix + "bad value \"0x\" for --size: WIDTHxHEIGHT, whole numbers from 0 to 10000\n" + tryHelp},
        {{"--focal", "100", "--size", "10001x5"}, "", 2, prefix + "bad value \"10001x5\" for --size: .*\n" + tryHelp},
        {{"--focal", "1e2"}, "", 2, prefix + "bad value \"1e2\" for --focal: .*\n" + tryHelp},
        {{"--focal", "100", "--separator", "ab"},
         "",
         2,
         prefix + "bad value \"ab\" for --separator: one character\n" + tryHelp},
        {{"--focal"}, "", 2, prefix + "option --focal needs a value\n" + tryHelp},
        {{"--focal", "100", "--frobnicate"}, "", 2, prefix + "unknown option --frobnicate\n" + tryHelp},
        {{"--focal", "100", "extra"}, "", 2, prefix + "unexpected argument \"extra\"\n" + tryHelp},
        {{"--no-tangent=yes"}, "", 2, prefix + "option --no-tangent takes no value\n" + tryHelp},
        {{"--log", "m.txt"}, "", 2, prefix + "nothing to draw: .*\n" + tryHelp},
        {{"--script", "s.script", "--focal", "100"}, "", 2, prefix + "--script cannot be combined with .*\n" + tryHelp},
        {{"--script", "missing.script", "--png", "m.png"},
         "",
         2,
         prefix + "cannot read missing\\.script: No such file or directory\n"},
        {{"--script", "bad.script", "--png", "m.png", "--log", "m.txt"},
         "",
         2,
         prefix + "bad\\.script:3: \"click\" takes a row, a whole number in the 32-bit range\n"},
        {{"--script", "-", "--svg", "m.svg"}, "activate\nfly\n", 2, prefix + "<stdin>:2: unknown event \"fly\"\n"},
        {{"--focal", "100", "--png", "no/m.png"},
         "",
         2,
         prefix + "cannot write no/m\\.png: No such file or directory\n"},
        {{"--focal", "100", "--log", "s.script/m.txt"},
         "",
         2,
         prefix + "cannot write s\\.script/m\\.txt: Not a directory\n"},
        {{"--focal", "100", "--svg", "."}, "", 2, prefix + "cannot write \\.: Is a directory\n"},
        {{"--size", "0x409", "--png", "old.png"},
         "",
         2,
         prefix + "cannot write old\\.png: a PNG image cannot be 0 x 409 pixels\n"},
    };
    for (const ErrorCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += a + ' ';
        SCOPED_TRACE(shown);
        RunFolder folder;
        // Serves as a script and, in s.script/m.txt, as a plain file where a folder is needed.
        writeWholeFile(folder / "s.script", "activate\npaint\n");
        writeWholeFile(folder / "bad.script", "# a comment\nactivate\nclick twelve\npaint\n");
        writeWholeFile(folder / "old.png", "old");
        const RenderRun run = folder.run(c.arguments, c.input);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(std::regex_match(run.err, std::regex(c.err))) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"bad.script", "old.png", "s.script"}));
        EXPECT_EQ(readWholeFile(folder / "old.png"), "old");
    }
}

// An output that cannot be written fails alone: the others are written, the
// status is 2 even when a paint failed as well.
TEST(RenderProgram, OneUnwritableOutputLeavesTheOthersWritten)
{
    RunFolder folder;
    const RenderRun run = folder.run({"--focal", "0", "--rays", "5", "--log", "m.txt", "--png", "no/m.png"});
    EXPECT_EQ(run.status, 2);
    // The two paint reports come before the write error, and status 2 wins over the 1 of a failed
    // paint.
    EXPECT_EQ(run.err,
              prefix + "Floating point division by zero.\n" + prefix + "Floating point division by zero.\n" + prefix
                  + "cannot write no/m.png: No such file or directory\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"m.txt"});
}

// An output replaces an existing file as a whole, keeping its mode; a device
// is written in place.
TEST(RenderProgram, ReplacesExistingFilesAndWritesDevices)
{
    RunFolder folder;
    // Longer than the new log, which is empty because of --no-calculations, so text left from the
    // old file would show.
    writeWholeFile(folder / "m.txt", std::string(100000, 'x'));
    const RenderRun run =
        folder.run({"--focal", "100", "--rays", "154", "--no-calculations", "--log", "m.txt", "--svg", "/dev/null"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readWholeFile(folder / "m.txt"), "");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"m.txt"});
    // Writing to a private temporary file and renaming it could leave a mode without read rights
    // for others. The check needs a umask that allows them, such as 022.
    const auto permissions = std::filesystem::status(folder / "m.txt").permissions();
    EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST(RenderProgram, HelpAndVersion)
{
    RunFolder folder;
    const RenderRun help = folder.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("Usage: tovanel-render --script FILE")) << help.out;
    for (const char* option : {"--focal", "--rays", "--size", "--no-tangent", "--no-calculations", "--incoming-only",
                               "--separator", "--log", "--png", "--svg", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const RenderRun version = folder.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tovanel-render " TOVANEL_VERSION "\n");
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
