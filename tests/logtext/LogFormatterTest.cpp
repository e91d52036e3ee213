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

#include "ExactReduction.h"
#include "ReducedDecimal.h"
#include "support/ExtendedPrint.h"

namespace mirror {

namespace {

std::string fixed(ext::Extended value, int decimals, const std::string& separator = ".")
{
    const LogFormatter formatter(separator);
    std::string out;
    formatter.appendFixed(out, value, decimals);
    return out;
}

// Expected strings below were derived by hand and checked with Python's
// fractions/decimal modules from the exact binary value (significand and
// exponent as integers): an 18-digit ROUND_HALF_EVEN context, then
// quantize with ROUND_HALF_UP. Hex literals give long doubles exactly.
struct FixedCase {
    ext::Extended value;
    int decimals;
    const char* expected;
};

TEST(LogFormatterTest, FixedRoundsTheEighteenDigitFormHalfAwayFromZero)
{
    const FixedCase cases[] = {
        {0.125, 2, "0.13"},
        {0.25, 2, "0.25"},
        {0.25, 1, "0.3"},
        {482.625, 2, "482.63"},
        {486.96, 2, "486.96"},  // double: 486.95999999999997953636...
        {-0.001, 2, "0.00"},
        {-0.005, 2, "-0.01"},  // double: 0.005000000000000000104...
        {-0.005, 1, "0.0"},
        {14.0362434679264774L, 1, "14.0"},
        {-75.96, 1, "-76.0"},
        {0.05, 1, "0.1"},  // 18 digits: 5.00000000000000003E-2
        {0.05, 2, "0.05"},
        {0.0L, 2, "0.00"},
        {-0.0L, 2, "0.00"},
        {0.0L, 0, "0"},
        {0.5L, 0, "1"},
        {-0.5L, 0, "-1"},
        {0.4L, 0, "0"},
        {-0.4L, 0, "0"},
        {7.0L, 2, "7.00"},
        {-2147483648.0L, 2, "-2147483648.00"},

        // Just below 0.125: 0.125 - 2^-66 and 0.125 - 2^-61 reduce to
        // 0.125000000000000000, 0.125 - 2^-60 = 0.12499999999999999913...
        // to 0.124999999999999999.
        {0x7fffffffffffffffp-66L, 2, "0.13"},
        {0x7fffffffffffffe0p-66L, 2, "0.13"},
        {0x7fffffffffffffc0p-66L, 2, "0.12"},
        {0.1249999999999999L, 2, "0.12"},  // 18 digits: 0.124999999999999900
        // 2.5 - 2^-62 = 2.49999999999999999978... reduces to 2.5.
        {0x9fffffffffffffffp-62L, 0, "3"},
        {0x9fffffffffffffffp-62L, 1, "2.5"},
        // Nearest to 0.04499999999999999999: 18 digits 0.0450000000000000000;
        // nearest to 0.0449999999999999999 keeps 0.0449999999999999999.
        {0xb851eb851eb851e9p-68L, 2, "0.05"},
        {0xb851eb851eb851cep-68L, 2, "0.04"},

        // Ties in the 19th digit go to even before the decimals are cut.
        {100000000000000000.5L, 1, "100000000000000000.0"},
        {100000000000000001.5L, 1, "100000000000000002.0"},
        {999999999999999998.5L, 2, "999999999999999998.00"},
        {999999999999999999.4375L, 2, "999999999999999999.00"},

        {0x1p58L, 2, "288230376151711744.00"},
        {123456789012345678.0L, 0, "123456789012345678"},
        {123456789012345678.0L, 18, "123456789012345678.000000000000000000"},
        {0x1p-20L, 18, "0.000000953674316406"},  // 9.5367431640625E-7
        {0xaaaaaaaaaaaaaaabp-65L, 18, "0.333333333333333333"},
        {0xaaaaaaaaaaaaaaabp-64L, 18, "0.666666666666666667"},
        {0xaaaaaaaaaaaaaaabp-64L, 2, "0.67"},
        {1.2345e-15, 18, "0.000000000000001235"},  // 1.23450000000000004E-15
        {0xdbe6fecebdedd5bfp-97L, 18, "0.000000000100000000"},  // nearest 1E-10
        // Nearest to 4.999999999999999996E-19 reduces to 5.0E-19, nearest to
        // 4.999999999999999994E-19 to 4.99999999999999999E-19.
        {0x9392ee8e921d5cffp-124L, 18, "0.000000000000000001"},
        {0x9392ee8e921d5cfap-124L, 18, "0.000000000000000000"},
        {-0x9392ee8e921d5cfap-124L, 18, "0.000000000000000000"},
        {0x1p-67L, 18, "0.000000000000000000"},
        {ext::compose({false, 1, 0x8000000000000000}), 2, "0.00"},
        {ext::compose({false, 0, 1}), 2, "0.00"},
        {ext::compose({true, 0, 1}), 18, "0.000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.value, c.decimals), c.expected)
            << "value " << describe(c.value) << " decimals " << c.decimals;
    }
}

// The log's numbers next to a rounding half, k + 1/2 units of the last
// decimal, and up to 150 values of the format to either side: within about
// 50 of the half the 18-digit form is the half itself and rounds away from
// zero, further out the form keeps the value's side. The expected string
// comes from the exact decimal expansion, rounded to 18 digits and then at
// the last decimal half away from zero.
TEST(LogFormatterTest, NextToAHalfTheEighteenDigitFormDecides)
{
    const auto expected = [](ext::Extended value, int decimals) {
        const ext::Parts parts = ext::decompose(value);
        const int exponent = parts.biasedExponent - 16383 - 63;
        const ReducedDecimal form = reduceByDecimalExpansion(parts.significand, exponent);
        // form.digits * 10^(form.exponent + decimals), half away from zero.
        const int dropped = -(form.exponent + decimals);
        std::uint64_t units = form.digits / powerOfTen(dropped);
        if (form.digits / powerOfTen(dropped - 1) % 10 >= 5)
            ++units;
        std::string text = std::to_string(units / powerOfTen(decimals));
        const std::string fraction = std::to_string(units % powerOfTen(decimals) + powerOfTen(decimals));
        text += '.' + fraction.substr(1);
        return parts.negative && units != 0 ? '-' + text : text;
    };
    const struct {
        std::int64_t k;
        int decimals;
    } halves[] = {{0, 2}, {1, 2}, {12, 2}, {48262, 2}, {99, 2}, {99999, 2}, {123456, 2}, {0, 1}, {4, 1}, {9999, 1}};
    for (const auto& half : halves) {
        for (const bool negative : {false, true}) {
            const ext::Extended unit = ext::div(1, static_cast<std::int64_t>(powerOfTen(half.decimals)));
            const ext::Extended centre = ext::mul(ext::add(static_cast<std::int64_t>(half.k), 0.5), unit);
            const ext::Parts parts = ext::decompose(centre);
            for (std::int64_t step = -150; step <= 150; ++step) {
                const std::uint64_t significand = parts.significand + static_cast<std::uint64_t>(step);
                if ((significand >> 63) == 0)
                    continue;  // another binade
                const ext::Extended value = ext::compose({negative, parts.biasedExponent, significand});
                EXPECT_EQ(fixed(value, half.decimals), expected(value, half.decimals))
                    << describe(value) << " decimals " << half.decimals;
            }
        }
    }
}

TEST(LogFormatterTest, ScientificFromTenToTheEighteen)
{
    const FixedCase cases[] = {
        {1e18, 2, "1E18"},
        {999999999999999999.5L, 2, "1E18"},  // the tie rounds to even: 10^18
        {-999999999999999999.5L, 2, "-1E18"},
        {-204 * 0x1p58L, 2, "-5.87989967349491958E19"},  // -58798996734949195776
        {1.5e20, 2, "1.5E20"},
        {1.5e20, 0, "1.5E20"},
        {5e18, 1, "5E18"},
        {0x1p63L, 2, "9.22337203685477581E18"},
        {0xffffffffffffffffp-1L, 2, "9.22337203685477581E18"},  // 2^63 - 1/2
        {9999999999999999995.0L, 2, "1E19"},
        {9999999999999999985.0L, 2, "9.99999999999999998E18"},
        {0x1p126L, 2, "8.50705917302346159E37"},
        {0x1p127L, 2, "1.70141183460469232E38"},
        {ext::compose({false, 0x7FFE, 0xFFFFFFFFFFFFFFFF}), 2, "1.18973149535723177E4932"},
        {ext::compose({true, 0x7FFE, 0xFFFFFFFFFFFFFFFF}), 1, "-1.18973149535723177E4932"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.value, c.decimals), c.expected) << "value " << describe(c.value);
    }
}

TEST(LogFormatterTest, NonFiniteValuesAndDecimalRange)
{
    EXPECT_EQ(fixed(ext::compose({false, 0x7FFF, 0xC000000000000000}), 2), "NAN");
    EXPECT_EQ(fixed(ext::compose({true, 0x7FFF, 0xC000000000000000}), 1), "NAN");
    EXPECT_EQ(fixed(ext::compose({false, 0x7FFF, 0x8000000000000000}), 2), "INF");
    EXPECT_EQ(fixed(ext::compose({true, 0x7FFF, 0x8000000000000000}), 2), "-INF");
    EXPECT_THROW(fixed(1.0L, -1), std::invalid_argument);
    EXPECT_THROW(fixed(1.0L, 19), std::invalid_argument);
}

TEST(LogFormatterTest, Integers)
{
    const struct {
        std::int32_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1000000, "1000000"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases) {
        std::string out = "x=";
        LogFormatter::appendInteger(out, c.value);
        EXPECT_EQ(out, std::string("x=") + c.expected);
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
    for (const std::int64_t v : values) {
        std::string out;
        LogFormatter::appendInteger(out, v);
        EXPECT_EQ(out, std::to_string(v));
    }
}

TEST(LogFormatterTest, DecimalSeparators)
{
    const struct {
        const char* separator;
        ext::Extended value;
        const char* expected;
    } cases[] = {
        {",", 482.625, "482,63"},
        {",", -0.0L, "0,00"},
        {",", -204 * 0x1p58L, "-5,87989967349491958E19"},
        {",", 1e18, "1E18"},
        {"\u066B", 482.625, "482\u066B63"},
        {"\u066B", 1.5e20, "1\u066B5E20"},
        {"\xF0\x9F\x98\x80", 0.25,
         "0\xF0\x9F\x98\x80"
         "25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.value, 2, c.separator), c.expected) << c.separator;
    }

    LogFormatter formatter;
    EXPECT_EQ(formatter.decimalSeparator(), ".");
    formatter.setDecimalSeparator(",");
    EXPECT_EQ(formatter.decimalSeparator(), ",");
    EXPECT_EQ(formatter.format("%.2f", {482.625}), "482,63");

    // Not exactly one well-formed UTF-8 character: empty, two characters, a
    // truncated sequence, a bad continuation byte, an overlong form, a
    // surrogate, a code point beyond U+10FFFF.
    for (const char* bad : {"", "ab", "..", "\xC3", "\xC3\x28", "\xE0\x80\xAE", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_THROW(formatter.setDecimalSeparator(bad), std::invalid_argument) << bad;
        EXPECT_EQ(formatter.decimalSeparator(), ",");
    }
}

TEST(LogFormatterTest, FormatsWholeLines)
{
    const LogFormatter formatter;
    EXPECT_EQ(formatter.format("     X = (-1/%d)Y^2 + (%d/%d)Y + %.2f", {400, 204, 200, 486.96}),
              "     X = (-1/400)Y^2 + (204/200)Y + 486.96");
    EXPECT_EQ(formatter.format("     Slope is %.2f, angle from vertical is %.1f\u00B0",
                               {0.25, ext::Extended(14.0362434679264774L)}),
              "     Slope is 0.25, angle from vertical is 14.0\u00B0");
    EXPECT_EQ(formatter.format("%d%% of %d rays, %.1f%%", {75, 4, -75.96}), "75% of 4 rays, -76.0%");
    EXPECT_EQ(formatter.format("%.2f and %.1f", {7, std::numeric_limits<std::int32_t>::min()}),
              "7.00 and -2147483648.0");
    EXPECT_EQ(formatter.format("%%d %%.2f", {}), "%d %.2f");
    EXPECT_EQ(formatter.format("", {}), "");
    EXPECT_EQ(formatter.format("%d", {std::numeric_limits<std::int32_t>::min()}), "-2147483648");

    std::string out = "previous line";
    formatter.format(out, "(%d, %.2f)", {-3, 0.125});
    EXPECT_EQ(out, "(-3, 0.13)");
}

// formatLine, with the format and the argument types fixed where the line is
// written, gives format's bytes for every kind of value and separator, in a
// buffer kept from line to line.
TEST(LogFormatterTest, FormatLineGivesTheSameBytesAsFormat)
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
            EXPECT_EQ(formatter.formatLine<"angle %.1f\u00B0 of %.2f%%">(buffer, value, value),
                      formatter.format("angle %.1f\u00B0 of %.2f%%", {value, value}));
        }
        for (const double value : doubleValues) {
            SCOPED_TRACE(testing::Message() << "double " << value);
            EXPECT_EQ(formatter.formatLine<"%.2f">(buffer, value), formatter.format("%.2f", {value}));
            EXPECT_EQ(formatter.formatLine<"     Equation is X=%.2fY+%.1f">(buffer, value, -value),
                      formatter.format("     Equation is X=%.2fY+%.1f", {value, -value}));
        }
        for (const std::int64_t value : integers) {
            SCOPED_TRACE(testing::Message() << "integer " << value);
            const auto narrow = static_cast<std::int32_t>(value);
            EXPECT_EQ(formatter.formatLine<"(%d,%d) at %.2f and %.1f">(buffer, value, narrow, value, narrow),
                      formatter.format("(%d,%d) at %.2f and %.1f", {value, narrow, value, narrow}));
        }
    }
    EXPECT_EQ(LogFormatter().formatLine<"(%d, %.2f)">(buffer, -3, 0.125), "(-3, 0.13)");
    EXPECT_EQ(LogFormatter().formatLine<"">(buffer), "");
    EXPECT_EQ(LogFormatter().formatLine<"%%d %%.2f">(buffer), "%d %.2f");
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
TEST(LogFormatterTest, FormatLineGivesTheSameBytesAsFormatForDoubles)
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
            if (formatter.formatLine<"%.2f %.1f">(buffer, value, value) != formatter.format("%.2f %.1f", {value, value})
                && ++differences <= 5)
                ADD_FAILURE() << "double " << std::hexfloat << value << ": "
                              << formatter.formatLine<"%.2f %.1f">(buffer, value, value) << " against "
                              << formatter.format("%.2f %.1f", {value, value});
        }
    }
    EXPECT_EQ(differences, 0);
}

// The same for extended values: every binary scale from 2^-4 to 2^60, and
// the values a few units away from each half of the last shown decimal.
TEST(LogFormatterTest, FormatLineGivesTheSameBytesAsFormatForExtendedValues)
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
        if (formatter.formatLine<"%.2f %.1f">(buffer, value, value) != formatter.format("%.2f %.1f", {value, value})
            && ++differences <= 5)
            ADD_FAILURE() << describe(value) << ": " << formatter.formatLine<"%.2f %.1f">(buffer, value, value)
                          << " against " << formatter.format("%.2f %.1f", {value, value});
    }
    EXPECT_EQ(differences, 0);
}

// A wrong conversion or argument count does not compile (the
// LogFormat.RefusedAtCompileTime tests); an extended value given to "%d" is
// only known when the line is written, and throws.
TEST(LogFormatterTest, ExtendedValueForIntegerThrowsAndLeavesOutAlone)
{
    const LogFormatter formatter;
    std::string out = "kept";
    EXPECT_THROW(formatter.format(out, "%d", {1.5}), std::invalid_argument);
    EXPECT_THROW(formatter.format(out, "%.2f, %d and %d", {2.5, 7, ext::Extended(0.5)}), std::invalid_argument);
    EXPECT_EQ(out, "kept");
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
    EXPECT_EQ(LogFormatter().format("%.2f|%.1f|%d", {482.625, -75.96, -1234567}), "482.63|-76.0|-1234567");
    EXPECT_EQ(LogFormatter(",").format("%.2f", {ext::Extended(-204 * 0x1p58L)}), "-5,87989967349491958E19");
    EXPECT_EQ(LogFormatter("\u066B").format("%.2f", {0.125}),
              "0\u066B"
              "13");
}

}  // namespace
}  // namespace mirror
