#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mirror {

// An error that ended an event, as the front end shows it.
//
// Only three kinds are reported: the trapped floating-point faults and a
// system call that failed, each with the error's message and a full stop
// appended when its last byte sorts after ".",
//   "Floating point division by zero" -> "Floating point division by zero."
//   "Code 42" -> "Code 42."     "Stopped." -> "Stopped."     "Why?!" -> "Why?!"
// and memory that could not be had, with a fixed text that needs no memory
// of its own. Any other exception is a programming error, never shown as a
// report (fromCurrentException()).
class Failure {
public:
    enum class Kind { floatingPoint, outOfMemory, system };

    static constexpr std::string_view outOfMemoryText = "Not enough memory to add another ray.";

    static Failure fromMessage(std::string_view message, Kind kind = Kind::floatingPoint);
    static Failure outOfMemory() noexcept { return Failure(Kind::outOfMemory, {}); }

    // Called inside a catch block: the failure that the exception being
    // handled reports. A mirror::FloatError is a floating-point fault,
    // std::bad_alloc (but not std::bad_array_new_length) a shortage of
    // memory, std::system_error a system fault. Anything else is a programming error: it goes to standard error
    // as "tovanel: internal error: <what>" and ends the program in a debug
    // build (NDEBUG not defined); in a release build the event ends there,
    // nothing is reported and the program goes on.
    static std::optional<Failure> fromCurrentException() noexcept;

    Kind kind() const { return failureKind; }
    // The report's text; its data() ends with a NUL.
    std::string_view text() const { return failureKind == Kind::outOfMemory ? outOfMemoryText : message; }
    const char* c_str() const { return text().data(); }

    friend bool operator==(const Failure&, const Failure&) = default;

private:
    Failure(Kind kind, std::string text) noexcept : failureKind(kind), message(std::move(text)) { }

    Kind failureKind;
    std::string message;
};

// A programming error: "tovanel: internal error: <what>" on standard error,
// then, in a debug build, the end of the program. Needs no memory.
void internalError(std::string_view what) noexcept;

}  // namespace mirror
