#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mirror {

// Writes a whole output at once: "-" is standard output; any other name gets
// a temporary file in the same folder that is renamed to the name when it is
// complete, so a failed write never leaves a partial file behind.
class OutputFile {
public:
    // Throws std::runtime_error with the reason when the output cannot be
    // written.
    static void write(const std::string& name, std::string_view contents);
    // The contents in pieces, written one after the other as they lie.
    static void write(const std::string& name, std::span<const std::string_view> pieces);
};

}  // namespace mirror
