#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include "InterruptCleanup.h"

namespace mirror {

namespace {

// Small enough that a signal ends a long write soon.
constexpr std::size_t pieceSize = std::size_t{1} << 20;

std::runtime_error systemError(int code = errno) { return std::runtime_error(std::strerror(code)); }

void writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), std::min(contents.size(), pieceSize));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw systemError();
        }
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Where a name leads through symbolic links: the file's path, whether a
// link was followed, and whether it leads into /proc, where it names an open
// file rather than a place; one of the program's own descriptors (as
// /dev/stdout and /dev/fd/N are) is written where it stands, like "-".
struct Destination {
    std::string path;
    bool linked = false;
    bool openFile = false;
    int descriptor = -1;
};

int ownDescriptor(const std::string& realFolder, const std::string& base)
{
    int number = -1;
    const char* end = base.data() + base.size();
    if (realFolder != "/proc/" + std::to_string(::getpid()) + "/fd"
        || std::from_chars(base.data(), end, number).ptr != end)
        return -1;
    return number;
}

std::string realFolder(const std::string& folder)
{
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(folder.c_str(), nullptr), std::free);
    if (!real)
        throw systemError();
    return real.get();
}

// Up to the kernel's own limit of links in a row (MAXSYMLINKS).
Destination destination(const std::string& name)
{
    Destination result{name};
    for (int hop = 0; hop <= 40; ++hop) {
        const std::size_t slash = result.path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : result.path.substr(0, slash);
        const std::string base = slash == std::string::npos ? result.path : result.path.substr(slash + 1);
        if (base.empty())
            throw systemError(EISDIR);
        const std::string real = realFolder(folder);
        if (real == "/proc" || real.starts_with("/proc/")) {
            result.openFile = true;
            result.descriptor = ownDescriptor(real, base);
            return result;
        }
        result.path = (real == "/" ? "" : real) + "/" + base;
        struct stat link { };
        if (::lstat(result.path.c_str(), &link) != 0) {
            // A link that leads nowhere would make a file the user did not
            // name.
            if (errno == ENOENT && !result.linked)
                return result;
            throw systemError();
        }
        if (!S_ISLNK(link.st_mode))
            return result;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(result.path.c_str(), target.data(), target.size());
        if (length < 0)
            throw systemError();
        if (static_cast<std::size_t>(length) == target.size())
            throw systemError(ENAMETOOLONG);
        target.resize(static_cast<std::size_t>(length));
        result.path = target.starts_with('/') ? target : real + "/" + target;
        result.linked = true;
    }
    throw systemError(ELOOP);
}

// 15 bytes, so that any name the file system takes has a temporary beside it.
std::string temporaryName()
{
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".tovanel-";
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

bool unnamedUnsupported(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

}  // namespace

OutputFile::OutputFile(const std::string& name)
{
    try {
        open(name);
    } catch (...) {
        discard();
        throw;
    }
}

OutputFile::~OutputFile()
{
    if (!committed)
        discard();
}

void OutputFile::open(const std::string& name)
{
    if (name == "-") {
        std::fflush(stdout);
        kind = Kind::Stream;
        fd = STDOUT_FILENO;
        return;
    }
    const Destination target = destination(name);
    struct stat existing { };
    replacing = ::stat(target.path.c_str(), &existing) == 0;
    if (!replacing && (errno != ENOENT || target.openFile))
        throw systemError();
    if (replacing && S_ISDIR(existing.st_mode))
        throw systemError(EISDIR);
    // A device, a pipe or an open file (/dev/null, a named pipe,
    // /dev/stdout) cannot be replaced by a rename.
    if (target.openFile || (replacing && !S_ISREG(existing.st_mode))) {
        kind = Kind::InPlace;
        if (target.descriptor == STDOUT_FILENO)
            std::fflush(stdout);
        fd = target.descriptor >= 0 ? ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0)
                                    : ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            throw systemError();
        return;
    }
    const std::size_t slash = target.path.rfind('/');
    base = target.path.substr(slash + 1);
    folder = ::open(slash == 0 ? "/" : target.path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw systemError();

    // A new file gets 0666 less the umask; a replaced one starts private and
    // takes the old file's owner and mode before anything is written to it.
    const mode_t mode = replacing ? 0600 : 0666;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd < 0 && !unnamedUnsupported(errno))
            throw systemError();
    }
    if (fd >= 0)
        kind = Kind::Unnamed;
    else
        createNamed(mode);
    if (replacing) {
        mode_t kept = existing.st_mode & 07777;
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            kept &= ~mode_t{S_ISUID | S_ISGID};
        if (::fchmod(fd, kept) != 0)
            throw systemError();
    }
}

void OutputFile::createNamed(mode_t mode)
{
    kind = Kind::Named;
    cleanup = std::make_unique<InterruptCleanup>();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const InterruptCleanup::Hold hold;
        const std::string name = temporaryName();
        fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            temporary = name;
            cleanup->remember(folder, temporary);
            return;
        }
        if (errno != EEXIST)
            throw systemError();
    }
    throw systemError(EEXIST);
}

void OutputFile::append(std::string_view piece) { writeAll(fd, piece); }

void OutputFile::commit()
{
    if (kind == Kind::Stream) {
        committed = true;
        return;
    }
    if (kind != Kind::InPlace && ::fsync(fd) != 0)
        throw systemError();
    if (kind == Kind::Unnamed)
        putUnnamedInPlace();
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0)
        throw systemError();
    if (kind == Kind::Named) {
        const InterruptCleanup::Hold hold;
        if (::renameat(folder, temporary.c_str(), folder, base.c_str()) != 0)
            throw systemError();
        cleanup->forget();
        temporary.clear();
    }
    committed = true;
    discard();
}

// linkat() will not replace a name, so a file that exists is replaced by a
// rename from a name of our own, made and renamed with the signals held.
void OutputFile::putUnnamedInPlace()
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const auto link = [&](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    const InterruptCleanup::Hold hold;
    if (!replacing) {
        if (link(base))
            return;
        if (errno != EEXIST)
            throw systemError();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName();
        if (link(name)) {
            if (::renameat(folder, name.c_str(), folder, base.c_str()) != 0) {
                const int code = errno;
                ::unlinkat(folder, name.c_str(), 0);
                throw systemError(code);
            }
            return;
        }
        if (errno != EEXIST)
            throw systemError();
    }
    throw systemError(EEXIST);
}

void OutputFile::discard()
{
    if (fd >= 0 && kind != Kind::Stream)
        ::close(fd);
    fd = -1;
    if (!temporary.empty()) {
        const InterruptCleanup::Hold hold;
        ::unlinkat(folder, temporary.c_str(), 0);
        cleanup->forget();
        temporary.clear();
    }
    cleanup.reset();
    if (folder >= 0)
        ::close(folder);
    folder = -1;
}

void OutputFile::write(const std::string& name, std::string_view contents)
{
    write(name, std::span<const std::string_view>(&contents, 1));
}

void OutputFile::write(const std::string& name, std::span<const std::string_view> pieces)
{
    OutputFile file(name);
    for (const std::string_view piece : pieces)
        file.append(piece);
    file.commit();
}

}  // namespace mirror
