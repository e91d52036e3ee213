#include "ExtendedDecomposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace mirror {
namespace {

TEST(ExtendedDecomposition, FieldsOfKnownValues)
{
    // The cases are written as long double values in the x87 format.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    using Limits = std::numeric_limits<long double>;
    const struct {
        long double value;
        std::uint64_t significand;
        int exponent;
    } cases[] = {
        {1.0L, 0x8000000000000000, -63},
        {-2.5L, 0xA000000000000000, -62},
        {0.1L, 0xCCCCCCCCCCCCCCCD, -67},
        {0.1, 0xCCCCCCCCCCCCD000, -67},  // the double, widened exactly
        {0.125L, 0x8000000000000000, -66},
        {0x1p58L, 0x8000000000000000, -5},
        {1e18L, 0xDE0B6B3A76400000, -4},
        {0x1p127L, 0x8000000000000000, 64},
        {Limits::max(), 0xFFFFFFFFFFFFFFFF, 16320},
        {-Limits::max(), 0xFFFFFFFFFFFFFFFF, 16320},
        {Limits::min(), 0x8000000000000000, -16445},
        {std::nextafter(Limits::min(), 0.0L), 0x7FFFFFFFFFFFFFFF, -16445},  // largest subnormal
        {0x1p-16400L, 0x0000200000000000, -16445},
        {Limits::denorm_min(), 1, -16445},
        {0.0L, 0, -16445},
        {-0.0L, 0, -16445},
    };
    for (const auto& c : cases) {
        const BinaryValue binary = binaryValueOf(c.value);
        EXPECT_EQ(binary.significand, c.significand) << static_cast<double>(c.value);
        EXPECT_EQ(binary.exponent, c.exponent) << static_cast<double>(c.value);
    }
}

// significand * 2^exponent gives back the magnitude, for random bit
// patterns of every exponent, normal and subnormal, of both signs.
TEST(ExtendedDecomposition, RebuildsTheMagnitude)
{
    // The cases are written as long double values in the x87 format.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    std::mt19937_64 random(4242);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t significand = random();
        const auto biased = static_cast<std::uint16_t>(random() % 0x7FFF);  // finite
        if (biased == 0) {
            significand >>= 1 + random() % 63;  // subnormal: leading bit clear
        } else {
            significand |= std::uint64_t{1} << 63;
        }
        const auto signAndExponent = static_cast<std::uint16_t>(biased | (random() & 0x8000));
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand, sizeof significand);
        std::memcpy(bytes + 8, &signAndExponent, sizeof signAndExponent);
        long double value;
        std::memcpy(&value, bytes, sizeof value);

        const BinaryValue binary = binaryValueOf(value);
        ASSERT_EQ(binary.significand, significand);
        ASSERT_EQ(std::ldexp(static_cast<long double>(binary.significand), binary.exponent), std::fabs(value))
            << significand << " biased " << biased;
    }
}

}  // namespace
}  // namespace mirror
