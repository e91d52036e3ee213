#include "LogFormatter.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneralFixed.h"
#include "support/ExtendedPrint.h"

namespace mirror {

namespace {

// "%.2f %.1f" of value by the general path, as formatLine's fast paths must
// give it.
std::string generalLine(ext::Extended value, const std::string& separator)
{
    return generalFixed(value, 2, separator) + ' ' + generalFixed(value, 1, separator);
}

TEST(LogFormatterTest, Integers)
{
    const struct {
        std::int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1000000, "1000000"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {8589934588, "8589934588"},
    };
    std::string buffer;
    for (const auto& c : cases) {
        EXPECT_EQ(LogFormatter().formatLine<"x=%d">(buffer, c.value), std::string("x=") + c.expected);
    }
}

// Each digit count from its smallest and largest value, both signs, and the
// ends of the 64-bit range.
TEST(LogFormatterTest, IntegersOfEveryLength)
{
    std::vector<std::int64_t> values = {std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
    std::int64_t power = 1;
    for (int digits = 1; digits <= 18; ++digits) {
        power *= 10;
        for (const std::int64_t v : {power / 10, power - 1})
            values.insert(values.end(), {v, -v});
    }
    std::string buffer;
    for (const std::int64_t v : values) {
        EXPECT_EQ(LogFormatter().formatLine<"%d">(buffer, v), std::to_string(v));
    }
}

TEST(LogFormatterTest, DecimalSeparators)
{
    LogFormatter formatter;
    std::string buffer;
    EXPECT_EQ(formatter.decimalSeparator(), ".");
    formatter.setDecimalSeparator(",");
    EXPECT_EQ(formatter.decimalSeparator(), ",");
    EXPECT_EQ(formatter.formatLine<"%.2f">(buffer, 482.625), "482,63");
    EXPECT_EQ(LogFormatter("\u066B").formatLine<"%.1f|%.2f">(buffer, 0.25, ext::Extended(1.5e20)),
              "0\u066B3|1\u066B5E20");
    EXPECT_EQ(LogFormatter("\xF0\x9F\x98\x80").formatLine<"%.2f">(buffer, 0.25),
              "0\xF0\x9F\x98\x80"
              "25");

    // Not exactly one well-formed UTF-8 character: empty, two characters, a
    // truncated sequence, a bad continuation byte, an overlong form, a
    // surrogate, a code point beyond U+10FFFF.
    for (const char* bad : {"", "ab", "..", "\xC3", "\xC3\x28", "\xE0\x80\xAE", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_THROW(formatter.setDecimalSeparator(bad), std::invalid_argument) << bad;
        EXPECT_EQ(formatter.decimalSeparator(), ",");
    }
    EXPECT_EQ(formatter.formatLine<"%.2f">(buffer, 482.625), "482,63");
}

TEST(LogFormatterTest, FormatsWholeLines)
{
    const LogFormatter formatter;
    std::string buffer = "previous line";
    EXPECT_EQ(formatter.formatLine<"     X = (-1/%d)Y^2 + (%d/%d)Y + %.2f">(buffer, 400, 204, 200, 486.96),
              "     X = (-1/400)Y^2 + (204/200)Y + 486.96");
    EXPECT_EQ(formatter.formatLine<"     Slope is %.2f, angle from vertical is %.1f\u00B0">(
                  buffer, 0.25, ext::Extended(14.0362434679264774L)),
              "     Slope is 0.25, angle from vertical is 14.0\u00B0");
    EXPECT_EQ(formatter.formatLine<"%d%% of %d rays, %.1f%%">(buffer, 75, 4, -75.96), "75% of 4 rays, -76.0%");
    EXPECT_EQ(formatter.formatLine<"%.2f and %.1f">(buffer, 7, std::numeric_limits<std::int32_t>::min()),
              "7.00 and -2147483648.0");
    EXPECT_EQ(formatter.formatLine<"%%d %%.2f">(buffer), "%d %.2f");
    EXPECT_EQ(formatter.formatLine<"">(buffer), "");
    EXPECT_EQ(formatter.formatLine<"(%d, %.2f)">(buffer, -3, 0.125), "(-3, 0.13)");

    // At a pointer, as the log writes its lines: no byte past the line's end.
    std::string room(LogFormatter::longestLineOf<"(%d, %.2f)", 2>() + 1, '#');
    char* const end = formatter.formatLineAt<"(%d, %.2f)">(room.data(), std::int64_t{-3}, 0.125);
    EXPECT_EQ(std::string(room.data(), end), "(-3, 0.13)");
    EXPECT_EQ(room.back(), '#');
}

// The x87 encodings as the hardware reads them: an unnormal (a nonzero
// exponent without the integer bit) is an unsupported operand and shows as a
// NaN, a pseudo-denormal has the denormals' scale.
TEST(LogFormatterTest, ExtendedEncodings)
{
    const struct {
        ext::Parts parts;
        const char* expected;
    } cases[] = {
        {{false, 0x3FFF, 0x4000000000000000}, "NAN"},  {{true, 0x4010, 0x0000000000000001}, "NAN"},
        {{false, 0, 0x8000000000000000}, "0.00"},      {{false, 0, 1}, "0.00"},
        {{false, 1, 0x8000000000000000}, "0.00"},      {{false, 0x7FFF, 0xC000000000000000}, "NAN"},
        {{false, 0x7FFF, 0x8000000000000000}, "INF"},  {{true, 0x7FFF, 0x8000000000000000}, "-INF"},
        {{true, 0x3FFF, 0x8000000000000000}, "-1.00"},
    };
    std::string buffer;
    for (const auto& c : cases) {
        const ext::Extended value = ext::compose(c.parts);
        EXPECT_EQ(LogFormatter().formatLine<"%.2f">(buffer, value), c.expected) << describe(value);
    }
}

// formatLine's short paths for each kind of argument give the general path's
// digits for every kind of value and separator, in a buffer kept from line
// to line.
TEST(LogFormatterTest, FormatLineGivesTheGeneralPathsDigits)
{
    const ext::Extended extendedValues[] = {0.0L,
                                            -0.0L,
                                            0.125L,
                                            -0.005L,
                                            14.0362434679264774L,
                                            482.625L,
                                            0.125L - 0x1p-60L,
                                            999999999999999999.5L,
                                            -0x1p70L,
                                            1e-20L,
                                            std::numeric_limits<long double>::denorm_min(),
                                            std::numeric_limits<long double>::infinity(),
                                            -std::numeric_limits<long double>::infinity(),
                                            std::numeric_limits<long double>::quiet_NaN()};
    const double doubleValues[] = {0.0, -0.001, 0.05, 486.96, -75.96, 1.5e20, -204 * 0x1p58, 5e-324, 0x1p-1074 * 3};
    const std::int64_t integers[] = {0, -7, 2147483647, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()};
    std::string buffer;
    for (const char* separator : {".", ",", "\u066B"}) {
        const LogFormatter formatter(separator);
        for (const ext::Extended value : extendedValues) {
            SCOPED_TRACE(describe(value));
            EXPECT_EQ(formatter.formatLine<"angle %.2f\u00B0 of %.1f">(buffer, value, value),
                      "angle " + generalFixed(value, 2, separator) + "\u00B0 of " + generalFixed(value, 1, separator));
        }
        for (const double value : doubleValues) {
            SCOPED_TRACE(testing::Message() << "double " << value);
            EXPECT_EQ(formatter.formatLine<"%.2f %.1f">(buffer, value, value), generalLine(value, separator));
        }
        for (const std::int64_t value : integers) {
            SCOPED_TRACE(testing::Message() << "integer " << value);
            const auto narrow = static_cast<std::int32_t>(value);
            EXPECT_EQ(formatter.formatLine<"%.2f %.1f">(buffer, value, value),
                      generalLine(ext::Extended(value), separator));
            EXPECT_EQ(formatter.formatLine<"%.2f %.1f">(buffer, narrow, narrow),
                      generalLine(ext::Extended(narrow), separator));
        }
    }
}

// Marsaglia's xorshift64: the same values on every platform.
struct XorShift {
    std::uint64_t state;
    std::uint64_t operator()()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// The same for many doubles: every binary scale a line's "%.2f" or "%.1f"
// takes in one word (values from 2^-12 to 2^52), and the doubles next to
// each half of the last shown decimal, where the direct rounding has to hand
// over to the 18-digit form.
TEST(LogFormatterTest, FormatLineGivesTheGeneralPathsDigitsForDoubles)
{
    std::vector<double> values;
    XorShift next{0x9E3779B97F4A7C15u};
    for (int i = 0; i < 40000; ++i) {
        const int exponent = static_cast<int>(next() % 70) - 14;
        values.push_back(std::ldexp(1.0 + static_cast<double>(next() >> 12) * 0x1p-52, exponent));
    }
    for (const double unit : {0.1, 0.01}) {
        for (int i = 0; i < 4000; ++i) {
            const double half = (static_cast<double>(next() % 2000000) + 0.5) * unit;
            double below = half;
            double above = half;
            for (int step = 0; step < 4; ++step) {
                values.push_back(below);
                values.push_back(above);
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, 1e300);
            }
        }
    }
    std::string buffer;
    const LogFormatter formatter(",");
    int differences = 0;
    for (const double magnitude : values) {
        for (const double value : {magnitude, -magnitude}) {
            const std::string expected = generalLine(value, ",");
            if (formatter.formatLine<"%.2f %.1f">(buffer, value, value) != expected && ++differences <= 5)
                ADD_FAILURE() << "double " << std::hexfloat << value << ": "
                              << formatter.formatLine<"%.2f %.1f">(buffer, value, value) << " against " << expected;
        }
    }
    EXPECT_EQ(differences, 0);
}

// The same for extended values: every binary scale from 2^-4 to 2^60, and
// the values a few units away from each half of the last shown decimal.
TEST(LogFormatterTest, FormatLineGivesTheGeneralPathsDigitsForExtendedValues)
{
    std::vector<ext::Extended> values;
    XorShift next{0xD1B54A32D192ED03u};
    const auto extended = [](bool negative, int exponent, std::uint64_t significand) {
        return ext::compose({negative, static_cast<std::uint16_t>(16383 + exponent), significand});
    };
    for (int i = 0; i < 40000; ++i) {
        const int exponent = static_cast<int>(next() % 65) - 4;
        values.push_back(extended((next() & 1) != 0, exponent, next() | (std::uint64_t{1} << 63)));
    }
    // (2n + 1) / 20 and / 200 exactly, as m 2^-63 with m from the 128-bit
    // quotient, plus and minus up to 3 units.
    __extension__ typedef unsigned __int128 Wide;
    for (const std::uint64_t halfUnits : {20u, 200u}) {
        for (int i = 0; i < 4000; ++i) {
            const std::uint64_t odd = 2 * (next() % 2000000) + 1;
            const Wide scaled = (Wide{odd} << 64) / halfUnits;
            const auto high = static_cast<std::uint64_t>(scaled >> 64);
            const int width =
                high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(scaled));
            const auto m = static_cast<std::uint64_t>(scaled >> (width - 64));
            for (std::uint64_t offset = 0; offset <= 6; ++offset)
                values.push_back(extended(false, width - 65, m - 3 + offset));
        }
    }
    std::string buffer;
    const LogFormatter formatter(",");
    int differences = 0;
    for (const ext::Extended value : values) {
        const std::string expected = generalLine(value, ",");
        if (formatter.formatLine<"%.2f %.1f">(buffer, value, value) != expected && ++differences <= 5)
            ADD_FAILURE() << describe(value) << ": " << formatter.formatLine<"%.2f %.1f">(buffer, value, value)
                          << " against " << expected;
    }
    EXPECT_EQ(differences, 0);
}

// Restores the process's C locale when the test ends.
class LocaleGuard {
public:
    LocaleGuard() : saved(std::setlocale(LC_ALL, nullptr)) { }
    ~LocaleGuard() { std::setlocale(LC_ALL, saved.c_str()); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    std::string saved;
};

TEST(LogFormatterTest, IgnoresTheCLocale)
{
    const LocaleGuard guard;
    // German_Germany.1252 is the Windows C runtime's name for a comma locale.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "C.UTF-8") == nullptr
        && std::setlocale(LC_ALL, "German_Germany.1252") == nullptr) {
        GTEST_SKIP() << "none of de_DE.UTF-8, C.UTF-8 and German_Germany.1252 is installed";
    }
    std::string buffer;
    EXPECT_EQ(LogFormatter().formatLine<"%.2f|%.1f|%d">(buffer, 482.625, -75.96, -1234567), "482.63|-76.0|-1234567");
    EXPECT_EQ(LogFormatter(",").formatLine<"%.2f">(buffer, ext::Extended(-204 * 0x1p58L)), "-5,87989967349491958E19");
    EXPECT_EQ(LogFormatter("\u066B").formatLine<"%.2f">(buffer, 0.125),
              "0\u066B"
              "13");
}

}  // namespace
}  // namespace mirror
