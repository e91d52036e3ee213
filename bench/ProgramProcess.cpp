/*
 * Starts a child process, reads its CPU time and memory from /proc while it runs, and ends it. The
 * constructor returns only after the exec has gone through, or throws with the child's error. From
 * then on running() and stop() reap the child and set ended, after which its pid is neither waited
 * for nor signalled again, as the kernel may give it to another process. exitText() only reads
 * what those two stored, so running() has to be called first to notice an end.
 */
#include "ProgramProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// The pointers lead into the given strings, which must outlive them and stay unchanged; the null
// at the end is what execve takes as the end of the list.
std::vector<char*> pointersTo(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The child's exec failure travels back through a close-on-exec pipe: an
// empty read means the exec went through.
[[noreturn]] void execChild(char* const* argv, char* const* envp, const std::string& logPath, int errorPipe,
                            pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that ended before prctl took effect sends no signal any more; the changed parent
    // pid shows it.
    if (getppid() != parent)
        _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0 && out >= 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv, envp);
    }
    // Reached only when an open failed or execve returned, which it does only on failure. _exit
    // then leaves the exit handlers and stdio buffers copied from the parent alone.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(errorPipe, &error, sizeof error);
    _exit(127);
}

}  // namespace

ProgramProcess::ProgramProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                               const std::string& logPath)
{
    if (command.empty())
        throw std::runtime_error("no program to start");
    // Built before the fork, so that the child allocates nothing: another thread might have held
    // the allocator's lock at that moment.
    const std::vector<char*> argv = pointersTo(command);
    const std::vector<char*> envp = pointersTo(environment);
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t parent = getpid();
    child = fork();
    if (child < 0) {
        const int error = errno;
        close(errorPipe[0]);
        close(errorPipe[1]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(error));
    }
    if (child == 0)
        execChild(argv.data(), envp.data(), logPath, errorPipe[1], parent);
    // With the parent's own write end open, the read below would never see the end of the pipe
    // after a successful exec.
    close(errorPipe[1]);
    int error = 0;
    ssize_t got;
    do
        got = read(errorPipe[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(errorPipe[0]);
    if (got > 0) {
        // Reaped here because the destructor does not run for an object whose constructor throws.
        waitpid(child, &status, 0);
        ended = true;
        throw std::runtime_error("cannot start " + command[0] + ": " + std::strerror(error));
    }
}

ProgramProcess::~ProgramProcess() { stop(); }

bool ProgramProcess::running()
{
    // WNOHANG returns 0 while the child still runs, so this polls without blocking.
    if (!ended && waitpid(child, &status, WNOHANG) == child)
        ended = true;
    return !ended;
}

std::string ProgramProcess::exitText() const
{
    if (!ended)
        return "running";
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status))
            + ")";
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

std::int64_t ProgramProcess::cpuNanoseconds() const
{
    const std::string tasks = "/proc/" + std::to_string(child) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return statCpuNanoseconds();
    std::int64_t sum = 0;
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // A thread may end between the listing and this open; its file then gives no number and is
        // passed over.
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        std::int64_t onCpu = 0;
        if (schedstat >> onCpu) {
            sum += onCpu;
            any = true;
        }
    }
    closedir(dir);
    return any ? sum : statCpuNanoseconds();
}

std::int64_t ProgramProcess::statCpuNanoseconds() const
{
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: the fields count
    // from the last ')'; utime and stime are fields 14 and 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    std::int64_t utime = 0;
    std::int64_t stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        else if (i == 15)
            stime = std::stoll(field);
    }
    // At 100 ticks a second a tick is 10,000,000 ns, so 250 ticks give 2.5 s.
    return (utime + stime) * (1000000000 / sysconf(_SC_CLK_TCK));
}

std::int64_t ProgramProcess::residentBytes() const
{
    std::ifstream statusFile("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(statusFile, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

void ProgramProcess::stop()
{
    if (!running())
        return;
    // A stopped process would not act on SIGTERM until it is continued.
    kill(child, SIGCONT);
    kill(child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (running()) {
        // SIGKILL cannot be caught or ignored, so the wait may block here.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ended = true;
    }
}
