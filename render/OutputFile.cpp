#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace mirror {

namespace {

std::runtime_error systemError() { return std::runtime_error(std::strerror(errno)); }

void writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw systemError();
        }
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
}

void writeAll(int fd, std::span<const std::string_view> pieces)
{
    for (const std::string_view contents : pieces)
        writeAll(fd, contents);
}

// The mode a newly created file gets: 0666 less the umask.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void OutputFile::write(const std::string& name, std::string_view contents)
{
    write(name, std::span<const std::string_view>(&contents, 1));
}

// A device or pipe (/dev/null, /dev/stdout, a named pipe) cannot be
// replaced by a rename and is written as it stands.
void OutputFile::write(const std::string& name, std::span<const std::string_view> contents)
{
    if (name == "-") {
        std::fflush(stdout);
        writeAll(STDOUT_FILENO, contents);
        return;
    }
    struct stat existing { };
    if (::stat(name.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            throw std::runtime_error(std::strerror(EISDIR));
        if (!S_ISREG(existing.st_mode)) {
            const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                throw systemError();
            try {
                writeAll(fd, contents);
            } catch (...) {
                ::close(fd);
                throw;
            }
            if (::close(fd) != 0)
                throw systemError();
            return;
        }
    }
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty())
        throw std::runtime_error(std::strerror(EISDIR));
    const std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        throw systemError();
    try {
        if (::fchmod(fd, newFileMode()) != 0)
            throw systemError();
        writeAll(fd, contents);
        if (::fsync(fd) != 0)
            throw systemError();
    } catch (...) {
        ::close(fd);
        ::unlink(path.data());
        throw;
    }
    if (::close(fd) != 0 || ::rename(path.data(), name.c_str()) != 0) {
        const std::runtime_error error = systemError();
        ::unlink(path.data());
        throw error;
    }
}

}  // namespace mirror
