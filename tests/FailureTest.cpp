/*
 * Runs a table of messages through Failure::fromMessage and compares each text() with the expected
 * report.
 */
#include <gtest/gtest.h>

#include <string>

#include "Failure.h"

using mirror::Failure;

namespace {

// The report's text: a full stop is appended when the message's last
// character sorts after ".".
TEST(Failure, ReportTextFromTheMessage)
{
    // Space, comma and hyphen sort before the full stop and slash just after it, which pins the
    // boundary. The UTF-8 case ends in byte 0x9F, which must compare as unsigned to sort after it.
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

}  // namespace
