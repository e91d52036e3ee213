#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirror {

// An unsigned integer of any size, in base 2^32 limbs, least significant
// first and without leading zero limbs: only what writing out every decimal
// digit of an extended value needs.
//   BigUnsigned(1), shiftLeft(64)               -> "18446744073709551616"
//   BigUnsigned(5), multiply(5) twice           -> "125"
//   BigUnsigned(10^18), multiply(10^9)          -> "1" followed by 27 zeros
//   BigUnsigned(1000000007), divide(10) == 7    -> "100000000"
//   BigUnsigned(0)                              -> ""
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t value);

    void multiply(std::uint32_t factor);
    void shiftLeft(int bits);
    // Divides in place and returns the remainder; divisor != 0.
    std::uint32_t divide(std::uint32_t divisor);

    // The decimal digits without leading zeros, "" for zero. Consumes the
    // value: it is zero afterwards.
    std::string takeDecimal();

private:
    std::vector<std::uint32_t> limbs;
};

}  // namespace mirror
