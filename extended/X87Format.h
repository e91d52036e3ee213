#pragma once

#include <cstdint>
#include <cstring>

namespace mirror::ext {

// The x87 80-bit extended format: a 64-bit significand m whose top bit is
// the explicit integer bit, then 15 bits of biased exponent E and the sign,
// little-endian in memory. As the hardware reads it,
//   0 < E < 0x7FFF, integer bit set:  (-1)^s * m * 2^(E - 16383 - 63)
//   E = 0:        (-1)^s * m * 2^(1 - 16383 - 63), zeros and denormals (and
//                 the pseudo-denormals with the integer bit set)
//   E = 0x7FFF:   infinity for m = 2^63, a NaN for any other m with the
//                 integer bit set
// and every other encoding (an unnormal, a pseudo-infinity or pseudo-NaN)
// is an unsupported operand, which the hardware takes as a NaN.
//   1.0     -> 3FFF:8000000000000000   exponent() -63
//   -2.5    -> C000:A000000000000000   exponent() -62
//   denorm  -> 0000:0000000000000001   exponent() -16445
class X87Format {
public:
    static constexpr int significandBits = 64;
    static constexpr int exponentBias = 16383;
    static constexpr int maxBiasedExponent = 0x7FFF;  // infinities and NaNs
    static constexpr std::uint16_t signBit = 0x8000;
    static constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;
    // The scale of the significand's lowest bit at E = 0 and E = 1.
    static constexpr int denormalExponent = 1 - exponentBias - (significandBits - 1);

    constexpr X87Format(std::uint16_t signAndExponent, std::uint64_t significand)
        : se(signAndExponent), sig(significand)
    {
    }

    static constexpr X87Format fromFields(bool negative, int biasedExponent, std::uint64_t significand)
    {
        return {static_cast<std::uint16_t>((negative ? signBit : 0) | biasedExponent), significand};
    }

    // The default NaN of an invalid operation (the "real indefinite").
    static constexpr X87Format indefinite() { return fromFields(true, maxBiasedExponent, integerBit | quietBit); }

#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64 && __LDBL_MAX_EXP__ == 16384
    // The bits as the x87 stored the value, read through a reference in
    // loads of 8 and 2 bytes that lie inside that 10-byte store, so that it
    // forwards them. A copy of the whole 16-byte slot would read past the
    // store and wait for it to reach the cache.
    static X87Format load(const long double& x)
    {
        std::uint64_t significand;
        std::uint16_t signAndExponent;
        std::memcpy(&significand, &x, sizeof significand);
        std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof signAndExponent);
        return {signAndExponent, significand};
    }

    void store(long double& x) const
    {
        x = 0;
        std::memcpy(&x, &sig, sizeof sig);
        std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &se, sizeof se);
    }
#endif

    constexpr std::uint16_t signAndExponent() const { return se; }
    constexpr std::uint64_t significand() const { return sig; }
    constexpr bool negative() const { return (se & signBit) != 0; }
    constexpr int biasedExponent() const { return se & maxBiasedExponent; }

    // The power of two of the significand's lowest bit: |value| = m 2^exponent()
    // for the finite numbers.
    constexpr int exponent() const
    {
        return biasedExponent() == 0 ? denormalExponent : biasedExponent() - exponentBias - (significandBits - 1);
    }

    constexpr bool hasIntegerBit() const { return (sig & integerBit) != 0; }
    constexpr bool isInfinity() const { return biasedExponent() == maxBiasedExponent && sig == integerBit; }
    // Zeros, denormals, pseudo-denormals and the normals with their integer bit.
    constexpr bool isFiniteNumber() const
    {
        return biasedExponent() == 0 || (biasedExponent() != maxBiasedExponent && hasIntegerBit());
    }

private:
    std::uint16_t se;
    std::uint64_t sig;
};

}  // namespace mirror::ext
