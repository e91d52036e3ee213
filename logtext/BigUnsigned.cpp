/*
 * Scales a big integer in place and writes it out in decimal for reduceByDecimalExpansion, which
 * loads a significand, shifts or multiplies it and then takes the digits. Each operation leaves
 * the top limb nonzero, so an empty vector is the one form of zero, and takeDecimal's loop ends on
 * it.
 */
#include "BigUnsigned.h"

#include <cstddef>

namespace mirror {

BigUnsigned::BigUnsigned(std::uint64_t value)
{
    while (value != 0) {
        limbs.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

void BigUnsigned::multiply(std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
        // At most (2^32 - 1)^2 + (2^32 - 1) = (2^32 - 1) * 2^32, so the sum fits in 64 bits and
        // the carry in 32.
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    while (!limbs.empty() && limbs.back() == 0) {
        limbs.pop_back();  // a factor of 0
    }
}

void BigUnsigned::shiftLeft(int bits)
{
    if (limbs.empty() || bits == 0) {
        return;
    }
    const int whole = bits / 32;
    const int part = bits % 32;
    // A multiple of 32 must skip this loop, where limb >> 32 would be undefined.
    if (part != 0) {
        std::uint32_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint32_t next = limb >> (32 - part);
            limb = (limb << part) | carry;
            carry = next;
        }
        if (carry != 0) {
            limbs.push_back(carry);
        }
    }
    limbs.insert(limbs.begin(), static_cast<std::size_t>(whole), 0u);
}

std::uint32_t BigUnsigned::divide(std::uint32_t divisor)
{
    std::uint64_t remainder = 0;
    for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
        // remainder < divisor, so the quotient below fits in one limb.
        const std::uint64_t current = (remainder << 32) | *limb;
        *limb = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    while (!limbs.empty() && limbs.back() == 0) {
        limbs.pop_back();
    }
    return static_cast<std::uint32_t>(remainder);
}

// Nine digits at a time: the remainders by 10^9, least significant first.
std::string BigUnsigned::takeDecimal()
{
    constexpr std::uint32_t chunkBase = 1000000000;
    constexpr int chunkDigits = 9;
    std::vector<std::uint32_t> chunks;
    while (!limbs.empty()) {
        chunks.push_back(divide(chunkBase));
    }
    // 10^18 gives the chunks 0, 0, 1: the prefilled zeros pad them to 27 digits, and the erase
    // drops the first 8.
    std::string digits(chunks.size() * chunkDigits, '0');
    std::size_t end = digits.size();
    for (std::uint32_t chunk : chunks) {
        for (std::size_t i = end; chunk != 0; chunk /= 10) {
            digits[--i] = static_cast<char>('0' + chunk % 10);
        }
        end -= chunkDigits;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    return digits;
}

}  // namespace mirror
