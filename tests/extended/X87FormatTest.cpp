/*
 * Checks that X87Format splits an 80-bit encoding into sign, exponent and significand, classifies
 * it, and puts it together again. The first test works on raw fields and runs on any platform; the
 * second needs a long double in the x87 format and goes through memory with load and store.
 */
#include "X87Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace mirror::ext {
namespace {

// Each encoding as the hardware reads it.
TEST(X87Format, ReadsEachKindOfEncoding)
{
    const struct {
        const char* name;
        std::uint16_t signAndExponent;
        std::uint64_t significand;
        bool negative;
        // The scale for the significand read as a 64-bit integer: biased exponent - 16383 - 63.
        // For -2.5 that is 16384 - 16446 = -62, and 0xA000000000000000 * 2^-62 = 2.5. A biased
        // exponent of 0 counts as 1, which gives -16445 for zeros and denormals.
        int exponent;  // only for the finite numbers
        bool finiteNumber;
        bool infinity;
    } cases[] = {
        {"1", 0x3FFF, 0x8000000000000000, false, -63, true, false},
        {"-2.5", 0xC000, 0xA000000000000000, true, -62, true, false},
        {"largest", 0x7FFE, 0xFFFFFFFFFFFFFFFF, false, 16320, true, false},
        {"smallest normal", 0x0001, 0x8000000000000000, false, -16445, true, false},
        {"denormal", 0x8000, 0x0000000000000001, true, -16445, true, false},
        {"pseudo-denormal", 0x0000, 0x8000000000000000, false, -16445, true, false},
        {"zero", 0x0000, 0, false, -16445, true, false},
        {"unnormal", 0x3FFF, 0x4000000000000000, false, 0, false, false},
        {"infinity", 0x7FFF, 0x8000000000000000, false, 0, false, true},
        {"-infinity", 0xFFFF, 0x8000000000000000, true, 0, false, true},
        {"quiet NaN", 0x7FFF, 0xC000000000000000, false, 0, false, false},
        {"pseudo-infinity", 0x7FFF, 0, false, 0, false, false},
    };
    for (const auto& c : cases) {
        const X87Format format(c.signAndExponent, c.significand);
        EXPECT_EQ(format.negative(), c.negative) << c.name;
        EXPECT_EQ(format.isFiniteNumber(), c.finiteNumber) << c.name;
        EXPECT_EQ(format.isInfinity(), c.infinity) << c.name;
        // The other rows hold 0 as a filler, so their exponent is not checked.
        if (c.finiteNumber) {
            EXPECT_EQ(format.exponent(), c.exponent) << c.name;
        }
        // fromFields takes the 15-bit exponent without the sign, so the mask turns 0xC000 into
        // 0x4000 and the sign goes in separately.
        const X87Format rebuilt = X87Format::fromFields(c.negative, c.signAndExponent & 0x7FFF, c.significand);
        EXPECT_EQ(rebuilt.signAndExponent(), c.signAndExponent) << c.name;
    }
    EXPECT_EQ(X87Format::indefinite().signAndExponent(), 0xFFFF);
    EXPECT_EQ(X87Format::indefinite().significand(), 0xC000000000000000);
}

#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
// The hardware's own values, read and written back.
TEST(X87Format, LoadsAndStoresTheHardwareValue)
{
    const struct {
        long double value;
        std::uint16_t signAndExponent;
        std::uint64_t significand;
    } cases[] = {
        {1.0L, 0x3FFF, 0x8000000000000000},
        {-2.5L, 0xC000, 0xA000000000000000},
        {0.1L, 0x3FFB, 0xCCCCCCCCCCCCCCCD},
        {std::numeric_limits<long double>::denorm_min(), 0x0000, 1},
        {-std::numeric_limits<long double>::infinity(), 0xFFFF, 0x8000000000000000},
    };
    for (const auto& c : cases) {
        const X87Format format = X87Format::load(c.value);
        EXPECT_EQ(format.signAndExponent(), c.signAndExponent) << static_cast<double>(c.value);
        EXPECT_EQ(format.significand(), c.significand) << static_cast<double>(c.value);
        // Starts at a value that no row expects, so a store that wrote nothing would fail the
        // comparison.
        long double stored = 7;
        X87Format(c.signAndExponent, c.significand).store(stored);
        EXPECT_EQ(stored, c.value);
    }
}
#endif

}  // namespace
}  // namespace mirror::ext
