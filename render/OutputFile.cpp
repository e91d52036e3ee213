#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// The file a symbolic link leads to; a link that leads nowhere is refused,
// as writing through it would make a file the user did not name.
std::string followLinks(const std::string& name)
{
    struct stat link { };
    if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return name;
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(name.c_str(), nullptr), std::free);
    if (!real)
        throw systemError();
    return real.get();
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
    const std::string path = followLinks(name);
    struct stat existing { };
    replacing = ::stat(path.c_str(), &existing) == 0;
    if (!replacing && errno != ENOENT)
        throw systemError();
    if (replacing && S_ISDIR(existing.st_mode))
        throw systemError(EISDIR);
    // A device or pipe (/dev/null, /dev/stdout, a named pipe) cannot be
    // replaced by a rename.
    if (replacing && !S_ISREG(existing.st_mode)) {
        kind = Kind::InPlace;
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            throw systemError();
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        throw systemError(EISDIR);
    folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
    OutputFile file(name);
    file.append(contents);
    file.commit();
}

}  // namespace mirror
