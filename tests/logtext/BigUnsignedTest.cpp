/*
 * Checks big-number arithmetic against decimal strings worked out beforehand. Each table row holds
 * a function that builds its number afresh, by shifts and products from a 64-bit start, because
 * reading the digits empties the number and dividing replaces it with the quotient. Zero reads as
 * an empty string, not as "0", so rows that end in zero expect "".
 */
#include "BigUnsigned.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace mirror {
namespace {

// Expected digits from Python's integers.
TEST(BigUnsigned, DigitsAfterShiftsAndProducts)
{
    const struct {
        const char* what;
        std::function<BigUnsigned()> build;
        const char* expected;
    } cases[] = {
        {"0", [] { return BigUnsigned(0); }, ""},
        {"0 * 2^100",
         [] {
             BigUnsigned n(0);
             n.shiftLeft(100);
             return n;
         },
         ""},
        {"7", [] { return BigUnsigned(7); }, "7"},
        {"2^64 - 1", [] { return BigUnsigned(0xFFFFFFFFFFFFFFFF); }, "18446744073709551615"},
        {"2^64",
         [] {
             BigUnsigned n(1);
             n.shiftLeft(64);
             return n;
         },
         "18446744073709551616"},
        {"2^96, whole limbs only",
         [] {
             BigUnsigned n(1);
             n.shiftLeft(96);
             return n;
         },
         "79228162514264337593543950336"},
        {"2^100",
         [] {
             BigUnsigned n(1);
             n.shiftLeft(100);
             return n;
         },
         "1267650600228229401496703205376"},
        {"(2^64 - 1)(2^32 - 1), a carry into a new limb",
         [] {
             // The product is 2^96 - 2^64 - 2^32 + 1, which needs 96 bits where the start filled
             // 64, so the number has to grow.
             BigUnsigned n(0xFFFFFFFFFFFFFFFF);
             n.multiply(0xFFFFFFFF);
             return n;
         },
         "79228162495817593515539431425"},
        {"5^27 * 5^13",
         [] {
             // The factors are the largest powers of five that fit in 64 and in 32 bits.
             BigUnsigned n(7450580596923828125);
             n.multiply(1220703125);
             return n;
         },
         "9094947017729282379150390625"},
        {"10^18 * 10^9, zero chunks padded",
         [] {
             // The result is a 1 and 27 zeros; dropping the leading zeros of a lower chunk would
             // shorten it.
             BigUnsigned n(1000000000000000000);
             n.multiply(1000000000);
             return n;
         },
         "1000000000000000000000000000"},
        {"times 0",
         [] {
             // The shift after the product checks that a number multiplied down to zero still acts
             // as zero.
             BigUnsigned n(12345);
             n.multiply(0);
             n.shiftLeft(3);
             return n;
         },
         ""},
    };
    for (const auto& c : cases) {
        BigUnsigned n = c.build();
        EXPECT_EQ(n.takeDecimal(), c.expected) << c.what;
        EXPECT_EQ(n.takeDecimal(), "") << c.what << ": the first takeDecimal leaves zero";
    }
}

TEST(BigUnsigned, DivisionLeavesQuotientAndReturnsRemainder)
{
    const struct {
        const char* what;
        std::function<BigUnsigned()> build;
        std::uint32_t divisor;
        std::uint32_t remainder;
        const char* quotient;
    } cases[] = {
        {"2^64 - 1", [] { return BigUnsigned(0xFFFFFFFFFFFFFFFF); }, 10, 5, "1844674407370955161"},
        {"2^200",
         [] {
             // 2^3 leaves 1 modulo 7 and 200 = 3 * 66 + 2, so the remainder is 2^2 = 4.
             BigUnsigned n(1);
             n.shiftLeft(200);
             return n;
         },
         7, 4, "229562577751284325077423156048737514646028999111827547900196"},
        {"2^64, the top limb emptied",
         [] {
             // 2^64 = (2^32 - 1)(2^32 + 1) + 1, so a 65-bit number shrinks to a 33-bit quotient
             // with remainder 1.
             BigUnsigned n(1);
             n.shiftLeft(64);
             return n;
         },
         0xFFFFFFFF, 1, "4294967297"},
        {"below the divisor", [] { return BigUnsigned(999999999); }, 1000000000, 999999999, ""},
        {"0", [] { return BigUnsigned(0); }, 3, 0, ""},
    };
    for (const auto& c : cases) {
        BigUnsigned n = c.build();
        // The division comes first: takeDecimal then reads the quotient left in n.
        EXPECT_EQ(n.divide(c.divisor), c.remainder) << c.what;
        EXPECT_EQ(n.takeDecimal(), c.quotient) << c.what;
    }
}

}  // namespace
}  // namespace mirror
