#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace mirror {

class InterruptCleanup;

// One output, written in pieces and put in place whole: "-" is standard
// output, a device or pipe is written as it stands, and a file gets a
// temporary beside it (unnamed where the file system allows, otherwise a
// short hidden name removed on SIGINT, SIGTERM and SIGHUP) that replaces
// it, with its mode and owner, only on commit(). A symbolic link is written
// through: the file it leads to is replaced and the link kept.
class OutputFile {
public:
    // Each of these throws std::runtime_error with the reason when the
    // output cannot be written.
    explicit OutputFile(const std::string& name);
    void append(std::string_view piece);
    void commit();

    // Leaves the old file as it was unless commit() has succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    static void write(const std::string& name, std::string_view contents);
    // The contents in pieces, written one after the other as they lie.
    static void write(const std::string& name, std::span<const std::string_view> pieces);

private:
    enum class Kind { Stream, InPlace, Unnamed, Named };

    void open(const std::string& name);
    void createNamed(mode_t mode);
    void putUnnamedInPlace();
    void discard();

    Kind kind = Kind::Stream;
    int fd = -1;
    int folder = -1;
    std::string base;
    std::string temporary;
    bool replacing = false;
    bool committed = false;
    std::unique_ptr<InterruptCleanup> cleanup;
};

}  // namespace mirror
