#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// The program being measured, started by fork and exec with exactly the
// given environment, its output into a log file. It gets SIGTERM should the
// process that started it end first; the destructor stops it.
class ProgramProcess {
public:
    // command[0] is the executable's path; environment holds "NAME=value".
    // Throws std::runtime_error when it cannot be started.
    ProgramProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                   const std::string& logPath);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return child; }
    // False once it has ended; exitText() then says how.
    bool running();
    std::string exitText() const;

    // CPU time of its threads so far in ns: the first field of
    // /proc/PID/task/*/schedstat, summed (a thread that has ended no longer
    // counts). Where the kernel has no schedstat, utime + stime of
    // /proc/PID/stat in clock ticks.
    std::int64_t cpuNanoseconds() const;
    // VmRSS of /proc/PID/status in bytes.
    std::int64_t residentBytes() const;

    // TERM, then KILL when it has not ended within 5 s.
    void stop();

private:
    std::int64_t statCpuNanoseconds() const;

    pid_t child = -1;
    bool ended = false;
    int status = 0;
};
