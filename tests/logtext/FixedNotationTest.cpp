#include "FixedNotation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "ExactReduction.h"
#include "GeneralFixed.h"
#include "ReducedDecimal.h"
#include "support/ExtendedPrint.h"

namespace mirror {

namespace {

std::string fixed(ext::Extended value, int decimals, const std::string& separator = ".")
{
    return generalFixed(value, decimals, separator);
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

TEST(FixedNotationTest, FixedRoundsTheEighteenDigitFormHalfAwayFromZero)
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
TEST(FixedNotationTest, NextToAHalfTheEighteenDigitFormDecides)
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

TEST(FixedNotationTest, ScientificFromTenToTheEighteen)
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

TEST(FixedNotationTest, NonFiniteValuesAndDecimalRange)
{
    EXPECT_EQ(fixed(ext::compose({false, 0x7FFF, 0xC000000000000000}), 2), "NAN");
    EXPECT_EQ(fixed(ext::compose({true, 0x7FFF, 0xC000000000000000}), 1), "NAN");
    EXPECT_EQ(fixed(ext::compose({false, 0x7FFF, 0x8000000000000000}), 2), "INF");
    EXPECT_EQ(fixed(ext::compose({true, 0x7FFF, 0x8000000000000000}), 2), "-INF");
    EXPECT_THROW(fixed(1.0L, -1), std::invalid_argument);
    EXPECT_THROW(fixed(1.0L, 19), std::invalid_argument);
}

TEST(FixedNotationTest, DecimalSeparators)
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
    // The separator is copied four bytes at a time: no more fit.
    EXPECT_THROW(FixedNotation(""), std::invalid_argument);
    EXPECT_THROW(FixedNotation("12345"), std::invalid_argument);
}

}  // namespace
}  // namespace mirror
