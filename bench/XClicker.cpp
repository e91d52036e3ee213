// Measures the program's window from outside, in the X server of $DISPLAY:
// starts the program, clicks its drawing through XTest and waits for the
// DAMAGE reports that answer each click. Per click it takes the frame time
// (click sent to the last report before the window is quiet for the settle
// time) and the program's CPU time over the same span, at several numbers of
// rays stored, and the same for re-ticking "Show calculations"; it reads the
// resident size at each number of rays. Prints markdown tables; exits with 1
// when a click gets no frame or the program ends, 2 on a usage error.
//
//   xclicker [options] PROGRAM [ARGUMENTS...]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProcess.h"
#include "WindowDriver.h"

// POSIX leaves the declaration of environ to the program. It stands outside the unnamed namespace,
// where it would name another variable.
extern char** environ;

namespace {

using Clock = WindowDriver::Clock;
using Area = WindowDriver::Area;

// The controls in the window's coordinates (ui/TForm1.cpp; the client area
// starts at the window's corner while the window is at least its minimum
// size, so no scroll bar moves it).
constexpr Area drawing{16, 136, 601, 409};
constexpr Area logPane{640, 288, 337, 257};
constexpr Area verboseBox{352, 104, 201, 17};
// 977 is the right edge of the log pane, 640 + 337.
constexpr int minimumWidth = 977;
constexpr int minimumHeight = 565;
// A click lands on the drawing's column 300 and on the check box's text.
constexpr int clickColumn = 300;
constexpr int verboseX = verboseBox.x + 40;
constexpr int verboseY = verboseBox.y + verboseBox.height / 2;

// Rows spread over the drawing, 37 apart (409 is prime, so 409 clicks cover
// every row): two clicks in a row are never close enough for a double
// click. The axis row is left out.
int rowOf(long click)
{
    // Clicks 0, 1, 2 give rows 0, 37, 74, and click 12 wraps round to 444 - 409 = 35. Click 105
    // would hit 204, the axis, and takes 205.
    const auto row = static_cast<int>((click * 37) % drawing.height);
    return row == drawing.height / 2 ? row + 1 : row;
}

// The values here are the defaults; the usage text repeats them by hand, so both must change
// together.
struct Options {
    std::vector<long> rays{300, 3000, 10000};
    int clicks = 20;
    long retickAt = 3000;
    int reticks = 5;
    int batch = 1;
    std::chrono::milliseconds settle{100};
    std::chrono::seconds timeout{60};
    bool windowManager = false;
    std::vector<std::string> command;
};

const char usage[] = R"(usage: xclicker [options] PROGRAM [ARGUMENTS...]
Starts PROGRAM in the X server of $DISPLAY and measures clicks on its window.
  --rays LIST       numbers of rays to measure at, ascending (default 300,3000,10000)
  --clicks M        timed clicks on the drawing at each number (default 20)
  --retick-at N     re-tick "Show calculations" at N rays, one of --rays (default 3000; 0: never)
  --reticks R       times to untick and re-tick it (default 5)
  --batch B         clicks sent at once while filling, one frame awaited after each batch
                    (default 1: each click drawn before the next)
  --settle MS       quiet time that ends a frame (default 100)
  --timeout S       longest wait for a frame (default 60)
  --window-manager  wait for a window manager to manage windows first
)";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes the text only when stol has used all of it: 12x stops after 2 of 3 characters and is
// refused. A value out of range for long throws in stol and is refused too, as are negative
// numbers.
long number(const std::string& text, const char* option)
{
    std::size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Empty text needs its own test, because used and the size are then both 0.
    if (used != text.size() || text.empty() || value < 0)
        throw UsageError(std::string(option) + " takes a number, not '" + text + "'");
    return value;
}

// Options end at the first argument without a leading dash; that one is the program, and all that
// follows goes to the program unread, dashes or not.
Options parse(int argc, char** argv)
{
    Options options;
    int i = 1;
    auto value = [&](const char* option) -> std::string {
        if (i + 1 >= argc)
            throw UsageError(std::string(option) + " needs a value");
        return argv[++i];
    };
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
        if (option == "--rays") {
            options.rays.clear();
            std::string list = value("--rays");
            // For 300,3000 start goes 0, 4, 9 and stops beyond the size of 8. With <= a trailing
            // comma still yields an empty last entry, which number refuses.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                options.rays.push_back(number(list.substr(start, comma - start), "--rays"));
                start = comma + 1;
            }
            if (!std::is_sorted(options.rays.begin(), options.rays.end()))
                throw UsageError("--rays must be ascending");
        } else if (option == "--clicks") {
            options.clicks = static_cast<int>(number(value("--clicks"), "--clicks"));
        } else if (option == "--retick-at") {
            options.retickAt = number(value("--retick-at"), "--retick-at");
        } else if (option == "--reticks") {
            options.reticks = static_cast<int>(number(value("--reticks"), "--reticks"));
        } else if (option == "--batch") {
            options.batch = std::max(1, static_cast<int>(number(value("--batch"), "--batch")));
        } else if (option == "--settle") {
            options.settle = std::chrono::milliseconds(number(value("--settle"), "--settle"));
        } else if (option == "--timeout") {
            options.timeout = std::chrono::seconds(std::max(1L, number(value("--timeout"), "--timeout")));
        } else if (option == "--window-manager") {
            options.windowManager = true;
        } else if (option == "--help") {
            std::fputs(usage, stdout);
            // std::exit does not destroy main's locals, so this must stay ahead of the making of
            // the work directory.
            std::exit(0);
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    for (; i < argc; ++i)
        options.command.emplace_back(argv[i]);
    if (options.command.empty())
        throw UsageError("no program given");
    if (options.clicks < 1)
        throw UsageError("--clicks must be at least 1");
    // The default of 3000 is tested too: a --rays list without 3000 needs --retick-at or --reticks
    // 0 with it.
    if (options.retickAt != 0 && options.reticks > 0
        && std::find(options.rays.begin(), options.rays.end(), options.retickAt) == options.rays.end())
        throw UsageError("--retick-at must be one of --rays, or 0");
    return options;
}

// The caller's environment without its desktop's settings (theme, scale,
// locale), on the xcb platform in the C locale.
std::vector<std::string> programEnvironment(const std::string& display, const std::string& runtimeDir)
{
    // Matched as prefixes: QT_ drops a whole family, while a name with its equals sign drops just
    // that variable. DISPLAY, LANG and XDG_RUNTIME_DIR are set again below, and two entries of one
    // name would leave it open which one counts.
    const char* dropped[] = {"QT_", "GTK_",  "XDG_CURRENT", "XDG_SESSION", "DESKTOP_",
                             "LC_", "LANG=", "LANGUAGE=",   "DISPLAY=",    "XDG_RUNTIME_DIR="};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (std::none_of(std::begin(dropped), std::end(dropped),
                         [&text](const char* prefix) { return text.rfind(prefix, 0) == 0; }))
            environment.push_back(text);
    }
    environment.insert(environment.end(),
                       {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtimeDir, "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8",
                        "LC_ALL=C.UTF-8",
                        // GTK, loaded by a desktop theme, would start an accessibility bridge.
                        "NO_AT_BRIDGE=1"});
    return environment;
}

// A private directory (XDG_RUNTIME_DIR and the program's log), removed at
// the end.
struct WorkDir {
    std::filesystem::path path;
    WorkDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X in place, so the string must be writable and holds the real
        // path afterwards. An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/xclicker.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a directory in " + pattern);
        path = pattern;
    }
    ~WorkDir()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

struct ProgramEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One timed click, counted from just before it was sent: CPU time and elapsed time to the last
// report, and CPU time to the end of the settle time.
struct Sample {
    double cpuMs;
    double frameMs;
    double cpuToQuietMs;
};

struct Row {
    std::string action;
    std::string rays;
    std::vector<Sample> samples;
};

struct Memory {
    long rays;
    std::int64_t bytes;
};

// Puts a comma where the number of digits left is a multiple of three: 1234567 becomes 1,234,567.
// The test for the minus sign keeps -123 from becoming -,123.
std::string grouped(long value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string milliseconds(double ms)
{
    char text[32];
    // Keeps about three digits at each size: 0.512, 5.12, 51.2 and 512 ms.
    std::snprintf(text, sizeof text, ms < 1 ? "%.3f ms" : ms < 10 ? "%.2f ms" : ms < 100 ? "%.1f ms" : "%.0f ms", ms);
    return text;
}

// Takes a copy, since it sorts. Like worst, it needs at least one value: parse insists on one
// click or more, and measure calls retick only with reticks above 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double worst(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

std::vector<double> field(const std::vector<Sample>& samples, double Sample::*member)
{
    std::vector<double> values;
    for (const Sample& s : samples)
        values.push_back(s.*member);
    return values;
}

double toMs(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double toSeconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Holds references, so the driver, the process and the options must outlive it. rays and clicks
// run on through all stages: each stage starts from the rays that the stages before it left in the
// drawing.
class Run {
public:
    Run(WindowDriver& window, ProgramProcess& process, const Options& options)
        : driver(window), program(process), opts(options)
    {
    }

    // With stages 300 and 3000 and 20 clicks, the timed clicks run at 300 to 319 rays, and the
    // next fill goes from 320 to 3000. A stage at or below the count already reached fills
    // nothing, and its rows carry the real count.
    void measure()
    {
        for (const long stage : opts.rays) {
            const auto start = Clock::now();
            const long from = rays;
            fillTo(stage);
            if (!driver.awaitQuiet(opts.settle, opts.timeout))
                throw std::runtime_error("the window does not come to rest at " + grouped(rays) + " rays");
            // Read at rest and before the timed clicks, so the size belongs to the number of rays
            // stored beside it.
            memory.push_back({rays, program.residentBytes()});
            std::fprintf(stderr, "xclicker: %s to %s rays in %.1f s\n", grouped(from).c_str(), grouped(rays).c_str(),
                         toSeconds(Clock::now() - start));
            // Re-ticking adds no rays, so it comes before the timed clicks, which raise the count.
            if (stage == opts.retickAt && opts.reticks > 0)
                retick();
            clickDrawing();
            expectNoBox();
        }
    }

    void print(std::FILE* out) const
    {
        std::fprintf(out,
                     "| action | rays stored | n | CPU median | CPU worst | frame median | frame worst "
                     "| CPU to quiet, median |\n");
        std::fprintf(out, "|---|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const Row& row : rows) {
            const auto cpu = field(row.samples, &Sample::cpuMs);
            const auto frame = field(row.samples, &Sample::frameMs);
            std::fprintf(out, "| %s | %s | %zu | %s | %s | %s | %s | %s |\n", row.action.c_str(), row.rays.c_str(),
                         row.samples.size(), milliseconds(median(cpu)).c_str(), milliseconds(worst(cpu)).c_str(),
                         milliseconds(median(frame)).c_str(), milliseconds(worst(frame)).c_str(),
                         milliseconds(median(field(row.samples, &Sample::cpuToQuietMs))).c_str());
        }
        std::fprintf(out, "\n| rays | VmRSS | growth per ray from the row above |\n|---:|---:|---:|\n");
        for (std::size_t i = 0; i < memory.size(); ++i) {
            std::string growth;
            // The first row has none above it. The difference takes in the timed clicks of the
            // stage before, as their rays are in the count too.
            if (i > 0 && memory[i].rays > memory[i - 1].rays)
                growth = grouped(static_cast<long>((memory[i].bytes - memory[i - 1].bytes)
                                                   / (memory[i].rays - memory[i - 1].rays)))
                    + " bytes";
            std::fprintf(out, "| %s | %.1f MiB | %s |\n", grouped(memory[i].rays).c_str(),
                         static_cast<double>(memory[i].bytes) / (1024.0 * 1024.0), growth.c_str());
        }
    }

private:
    // One click after the other, each drawn before the next, as a user
    // clicks (the program's memory grows with the number of paints, not
    // only of rays). With batches of more than one click the program paints
    // once or a few times for a batch's clicks; each click still goes
    // through the server before the next.
    void fillTo(long target)
    {
        while (rays < target) {
            // The last batch is cut to fit: with batches of 8, 20 rays take 8, 8 and 4 clicks.
            const long n = std::min<long>(opts.batch, target - rays);
            // Taken before the click, because awaitPointerFree handles events and may already
            // count the report that answers it.
            const int reports = driver.reports();
            for (long i = 0; i < n; ++i) {
                driver.moveTo(drawing.x + clickColumn, drawing.y + rowOf(clicks++));
                driver.click();
                if (!driver.awaitPointerFree(opts.timeout))
                    throw std::runtime_error("the pointer stays frozen after a click");
                ++rays;
            }
            // For a single click the first report is enough: waiting out a settle time of 100 ms
            // on each of 2680 clicks would add 268 s.
            const bool drawn =
                n == 1 ? driver.awaitReports(reports, opts.timeout) : driver.awaitFrame(opts.settle, opts.timeout).got;
            if (!drawn)
                throw std::runtime_error("nothing drawn within " + std::to_string(opts.timeout.count())
                                         + " s after the clicks up to " + grouped(rays) + " rays");
        }
    }

    // Moves the pointer there, lets hover effects settle, clicks and waits
    // for the frame.
    Sample timedClick(int x, int y, const std::string& what)
    {
        driver.moveTo(x, y);
        if (!driver.awaitQuiet(opts.settle, opts.timeout))
            throw std::runtime_error(what + ": the window is not quiet before the click");
        // The CPU time is read before the clock, so that the time this reading takes does not
        // lengthen the frame.
        const std::int64_t cpu = program.cpuNanoseconds();
        const auto sent = Clock::now();
        driver.click();
        const WindowDriver::Frame frame = driver.awaitFrame(opts.settle, opts.timeout);
        if (!frame.got)
            throw std::runtime_error(what + ": no frame within " + std::to_string(opts.timeout.count()) + " s");
        // The CPU readings are in ns, hence 1e6. The settle time is not part of frameMs, which
        // ends at the last report.
        return {static_cast<double>(frame.cpuAtLastDamage - cpu) / 1e6, toMs(frame.lastDamage - sent),
                static_cast<double>(frame.cpuAtQuiet - cpu) / 1e6};
    }

    void clickDrawing()
    {
        // The row names the rays stored before each click: 20 clicks from 300 rays read 300–319.
        Row row{"click on the drawing", grouped(rays) + "–" + grouped(rays + opts.clicks - 1), {}};
        for (int i = 0; i < opts.clicks; ++i) {
            const std::string what = "click " + std::to_string(i + 1) + " at " + grouped(rays) + " rays";
            row.samples.push_back(timedClick(drawing.x + clickColumn, drawing.y + rowOf(clicks++), what));
            ++rays;
        }
        rows.push_back(std::move(row));
    }

    // Relies on the box being ticked at the start: the first click of each pair unticks it and the
    // second ticks it again, so the clicks on the drawing that follow meet the setting from
    // before.
    void retick()
    {
        Row off{"\"Show calculations\" off", grouped(rays), {}};
        Row on{"\"Show calculations\" on again", grouped(rays), {}};
        for (int i = 0; i < opts.reticks; ++i) {
            off.samples.push_back(timedClick(verboseX, verboseY, "unticking \"Show calculations\""));
            on.samples.push_back(timedClick(verboseX, verboseY, "re-ticking \"Show calculations\""));
        }
        rows.push_back(std::move(off));
        rows.push_back(std::move(on));
    }

    // A failing paint or click opens an error box: a second window.
    void expectNoBox()
    {
        const std::vector<Window> windows = driver.namedWindows(program.pid());
        if (windows.size() > 1) {
            std::string names;
            for (const Window w : windows)
                names += " '" + driver.windowName(w) + "'";
            throw std::runtime_error("another window is open at " + grouped(rays) + " rays:" + names);
        }
    }

    WindowDriver& driver;
    ProgramProcess& program;
    const Options& opts;
    long rays = 0;
    // Clicks sent to the drawing, which pick the next row; clicks on the check box do not count.
    long clicks = 0;
    std::vector<Row> rows;
    std::vector<Memory> memory;
};

// Asks the process itself whether it runs, because this loop does not go through the driver's
// waits, which would call the program check. With several windows it takes the first one found.
Window awaitWindow(WindowDriver& driver, ProgramProcess& program, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (!program.running())
            throw ProgramEnded("the program ended before its window showed (" + program.exitText() + ")");
        const std::vector<Window> windows = driver.namedWindows(program.pid());
        if (!windows.empty())
            return windows.front();
        if (Clock::now() >= deadline)
            throw std::runtime_error("no window of the program within the timeout");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Prints the last 20 lines at most: of 25 lines, those from index 5 on. A log that is missing or
// empty prints nothing.
void printTail(const std::filesystem::path& log)
{
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty())
        return;
    std::fprintf(stderr, "xclicker: the program's last output:\n");
    for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
        std::fprintf(stderr, "  %s\n", lines[i].c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "xclicker: %s\n%s", error.what(), usage);
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "xclicker: DISPLAY is not set\n");
        return 2;
    }
    // Declared outside the try block, so that the directory is removed only when main returns,
    // after the log's tail has been printed and the driver closed.
    std::unique_ptr<WorkDir> work;
    try {
        work = std::make_unique<WorkDir>();
        WindowDriver driver(display);
        if (options.windowManager)
            driver.awaitWindowManager(std::chrono::seconds(20));
        const auto log = work->path / "program.log";
        try {
            ProgramProcess program(options.command, programEnvironment(display, work->path.string()), log.string());
            // The callbacks refer to program, which is destroyed at the end of this block while
            // driver lives on, so no wait on driver may follow the block.
            driver.setProgram(
                [&program] {
                    if (!program.running())
                        throw ProgramEnded("the program ended (" + program.exitText() + ")");
                },
                [&program] { return program.cpuNanoseconds(); });
            const Window window = awaitWindow(driver, program, options.timeout);
            // From here on drawing in these three areas counts, the check box included, so
            // timedClick can wait out its hover effect.
            driver.watch(window, {drawing, logPane, verboseBox});
            if (driver.width() < minimumWidth || driver.height() < minimumHeight)
                throw std::runtime_error("the window is " + std::to_string(driver.width()) + "x"
                                         + std::to_string(driver.height()) + ", smaller than its client area");
            // The first paint may be over before the damage was watched: an
            // expose of the whole window brings a full one.
            driver.requestExpose();
            if (!driver.awaitFrame(options.settle, options.timeout).got)
                throw std::runtime_error("the window was not painted");

            Run run(driver, program, options);
            // A failure in here throws past the printing below, so the tables appear only for a
            // complete run.
            run.measure();
            std::printf("Program %s, %ld cores, %s, %d timed clicks per row, frame ends after %lld ms quiet; "
                        "CPU: all of the program's threads (schedstat), to the frame's last damage report.\n\n",
                        options.command[0].c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                        options.windowManager ? "with a window manager" : "no window manager", options.clicks,
                        static_cast<long long>(options.settle.count()));
            run.print(stdout);
            std::fflush(stdout);
        } catch (const std::exception&) {
            // By now program has been destroyed, but the log's directory still exists. The rethrow
            // lets the outer handler print the error itself and return 1.
            printTail(log);
            throw;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "xclicker: %s\n", error.what());
        return 1;
    }
    return 0;
}
