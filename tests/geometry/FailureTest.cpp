/*
 * Checks how exceptions and message strings become a Failure with a kind and a text. Tables of
 * cases drive the tests: each row's lambda throws inside failureOf, which converts the exception
 * while it is still being handled, and the result is compared with the row. Exceptions that count
 * as internal errors are checked by their line on standard error, in a way that depends on NDEBUG.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Failure.h"
#include "FloatErrors.h"

using mirror::Failure;
using Kind = Failure::Kind;

namespace {

// The report's text: a full stop is appended when the message's last
// character sorts after ".".
TEST(Failure, ReportTextFromTheMessage)
{
    // The rows sit around the boundary: "," and "-" (0x2C, 0x2D) sort before "." (0x2E) and gain
    // nothing, while "/" (0x2F) does. The last byte of the non-ASCII row is 0x9F, negative as a
    // signed char, so its full stop needs an unsigned comparison.
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Floating point division by zero", "Floating point division by zero."},
        {"Invalid floating point operation", "Invalid floating point operation."},
        {"Floating point overflow", "Floating point overflow."},
        {"Done.", "Done."},
        {"Stop,", "Stop,"},
        {"Stop-", "Stop-"},
        {"Stop ", "Stop "},
        {"Stop/", "Stop/."},
        {"Error 5", "Error 5."},
        {"Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure::fromMessage(c.message).text(), c.text) << '"' << c.message << '"';
}

// An empty result means either that the exception is not reportable or that nothing was thrown;
// only the latter also records a test failure.
std::optional<Failure> failureOf(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        return Failure::fromCurrentException();
    }
    ADD_FAILURE() << "nothing was thrown";
    return std::nullopt;
}

// The three floating-point faults, a shortage of memory and a system error
// are reported, each with its own kind and text.
TEST(Failure, ReportedExceptions)
{
    // The wording of what() depends on the platform, so it is taken from an identical exception.
    const std::string systemText = std::system_error(EACCES, std::generic_category(), "cursor").what();
    const struct {
        const char* name;
        std::function<void()> raise;
        Kind kind;
        std::string text;
    } cases[] = {
        {"division by zero", [] { throw mirror::EZeroDivide(); }, Kind::floatingPoint,
         "Floating point division by zero."},
        {"invalid operation", [] { throw mirror::EInvalidOp(); }, Kind::floatingPoint,
         "Invalid floating point operation."},
        {"overflow", [] { throw mirror::EOverflow(); }, Kind::floatingPoint, "Floating point overflow."},
        {"bad_alloc", [] { throw std::bad_alloc(); }, Kind::outOfMemory, "Not enough memory to add another ray."},
        {"system_error", [] { throw std::system_error(EACCES, std::generic_category(), "cursor"); }, Kind::system,
         systemText + "."},
    };
    for (const auto& c : cases) {
        const std::optional<Failure> failure = failureOf(c.raise);
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->kind(), c.kind) << c.name;
        EXPECT_EQ(failure->text(), c.text) << c.name;
        EXPECT_STREQ(failure->c_str(), c.text.c_str()) << c.name;
    }
}

// Any other exception is a programming error: no report, but a line on
// standard error, and in a debug build the end of the program.
TEST(Failure, OtherExceptionsAreInternalErrors)
{
    // bad_array_new_length derives from bad_alloc, yet must not be reported as a shortage of
    // memory. The thrown int has no what(), so a fixed phrase stands in.
    const struct {
        const char* name;
        std::function<void()> raise;
        const char* line;
    } cases[] = {
        {"logic_error", [] { throw std::logic_error("ray index out of range"); },
         "tovanel: internal error: ray index out of range\n"},
        {"invalid_argument", [] { throw std::invalid_argument("log format %d needs an integer argument"); },
         "tovanel: internal error: log format %d needs an integer argument\n"},
        {"length_error", [] { throw std::length_error("basic_string::_M_create"); },
         "tovanel: internal error: basic_string::_M_create\n"},
        {"bad_array_new_length", [] { throw std::bad_array_new_length(); },
         "tovanel: internal error: std::bad_array_new_length\n"},
        {"no std::exception", [] { throw 42; }, "tovanel: internal error: an exception that is no std::exception\n"},
    };
    for (const auto& c : cases) {
#ifdef NDEBUG
        testing::internal::CaptureStderr();
        const std::optional<Failure> failure = failureOf(c.raise);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.name;
        // The message after << is evaluated only if the expectation fails, so text() is never read
        // from an empty optional.
        EXPECT_FALSE(failure) << c.name << " reported as \"" << failure->text() << '"';
#else
        // The throw runs in a child process, and the line is matched as a regular expression
        // against its standard error.
        EXPECT_DEATH(failureOf(c.raise), c.line) << c.name;
#endif
    }
}

}  // namespace
