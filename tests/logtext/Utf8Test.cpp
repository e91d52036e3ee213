/*
 * Checks how many bytes the first UTF-8 character of a text takes, at the edges of the valid
 * ranges and for malformed sequences just past them.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "Utf8.h"

using mirror::utf8::firstCharacterLength;

namespace {

TEST(Utf8, FirstCharacterLength)
{
    using namespace std::string_view_literals;
    const struct {
        // A view keeps its own length: without the sv suffix the NUL row would end at its NUL and
        // be empty.
        std::string_view text;
        // Counts the first character only, so a following "x" adds nothing; 0 means no well-formed
        // character starts the text.
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"\0"sv, 1},
        {"\x7F", 1},
        {"\xC2\xA0", 2},
        {"\xC3\xB7x", 2},
        {"\xDF\xBF", 2},
        {"\xE0\xA0\x80", 3},
        {"\xE2\x80\xAF", 3},
        {"\xED\x9F\xBF", 3},
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x90\x80\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},
        // Not a character: stray continuation, overlong forms, surrogates,
        // beyond U+10FFFF, cut off, a bad continuation byte.
        {"\x80", 0},
        {"\xBF", 0},
        {"\xC0\x80", 0},
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xED\xA0\x80", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xC3", 0},
        {"\xE2\x80", 0},
        {"\xC3(", 0},
        {"\xE2\x28\xA1", 0},
        {"\xF0\x90\x80\x7F", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstCharacterLength(c.text), c.length) << testing::PrintToString(std::string(c.text));
}

}  // namespace
