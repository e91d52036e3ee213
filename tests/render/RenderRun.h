#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// tovanel-render run as a user runs it, in a folder of its own, with its
// standard input from a file and its output streams kept. No shell is
// involved, so the arguments reach the program as they are.
struct RenderRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeWholeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh empty folder for one run's files, removed with the object.
class RunFolder {
public:
    RunFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovanel-render-test.XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~RunFolder() { std::filesystem::remove_all(folder); }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::filesystem::path operator/(const std::string& name) const { return folder / name; }

    // The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }

    // Runs the program in this folder; its stdout and stderr go to files
    // outside it, so that names() shows only what the program wrote.
    RenderRun run(const std::vector<std::string>& arguments, const std::string& input = {}) const
    {
        return start(arguments, input, nullptr);
    }

    // The same under a limit on the program's address space (as ulimit -v
    // sets it) and on its processor time, so that a run that hangs ends with
    // 128 + SIGXCPU.
    struct Limits {
        rlim_t addressSpace;
        rlim_t cpuSeconds;
    };
    RenderRun run(const std::vector<std::string>& arguments, const std::string& input, Limits limits) const
    {
        return start(arguments, input, &limits);
    }

private:
    RenderRun start(const std::vector<std::string>& arguments, const std::string& input, const Limits* limits) const
    {
        const std::filesystem::path streams = folder.string() + ".streams";
        std::filesystem::create_directory(streams);
        writeWholeFile(streams / "in", input);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (streams / "in").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (streams / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (streams / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> words{TOVANEL_RENDER};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        RenderRun result;
        pid_t pid = 0;
        if (limits) {
            pid = spawnLimited(argv, streams, *limits);
        } else if (posix_spawn(&pid, TOVANEL_RENDER, &actions, nullptr, argv.data(), environ) != 0) {
            pid = 0;
        }
        if (pid > 0) {
            int wstatus = 0;
            ::waitpid(pid, &wstatus, 0);
            result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        }
        posix_spawn_file_actions_destroy(&actions);
        result.out = readWholeFile(streams / "out");
        result.err = readWholeFile(streams / "err");
        std::filesystem::remove_all(streams);
        return result;
    }

    // fork, then only async-signal-safe calls before the exec.
    pid_t spawnLimited(const std::vector<char*>& argv, const std::filesystem::path& streams, Limits limits) const
    {
        const std::string in = (streams / "in").string();
        const std::string out = (streams / "out").string();
        const std::string err = (streams / "err").string();
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        const rlimit space{limits.addressSpace, limits.addressSpace};
        const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
        const bool ready = ::dup2(::open(in.c_str(), O_RDONLY), 0) == 0
            && ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1) == 1
            && ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2) == 2 && ::chdir(folder.c_str()) == 0
            && ::setrlimit(RLIMIT_AS, &space) == 0 && ::setrlimit(RLIMIT_CPU, &cpu) == 0;
        if (ready)
            ::execve(TOVANEL_RENDER, argv.data(), environ);
        ::_exit(127);
    }

    std::filesystem::path folder;
};
