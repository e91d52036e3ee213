/*
 * Runs a table of strings through focalLengthFromText and compares each 32-bit result, with 0
 * expected both for a real zero and for text that is not accepted.
 */
#include <gtest/gtest.h>

#include "FocalLengthText.h"

using mirror::focalLengthFromText;

namespace {

TEST(FocalLengthText, ReadsTheControlsText)
{
    // The sign comes before the base prefix: "-$1f" is -(1 * 16 + 15) = -31. The range is checked
    // with the sign applied, so 0x80000000 (2147483648) gives 0 but -0x80000000 gives INT32_MIN.
    // Leading spaces are skipped, whereas a leading tab or a trailing space makes the whole text
    // read as 0.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"100", 100},
        {"0", 0},
        {"-100", -100},
        {"+7", 7},
        {"   42", 42},
        {"007", 7},
        {"$1F", 31},
        {"-$1f", -31},
        {"0x20", 32},
        {"0X7fffffff", 2147483647},
        {"-0x80000000", INT32_MIN},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        // Anything else reads as 0.
        {"", 0},
        {"   ", 0},
        {"+", 0},
        {"-", 0},
        {"$", 0},
        {"0x", 0},
        {"1.5", 0},
        {"1,5", 0},
        {"12 ", 0},
        {"1 2", 0},
        {"--1", 0},
        {"abc", 0},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"0x80000000", 0},
        {"99999999999999999999", 0},
        {"\t5", 0},
        {"\xEF\xBC\x95", 0},
        {"1e3", 0},
        {"$g", 0},
        // A digit string with anything after it reads as 0, not as its
        // digits or another base.
        {"1a", 0},
        {"20a", 0},
        {"1f", 0},
        {"0x1g", 0},
        {"$1g", 0},
        {"a1", 0},
        {"7-", 0},
        {"1\xC2\xA0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(focalLengthFromText(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
