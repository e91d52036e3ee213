#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mirror {

// The 18-significant-digit form of a finite nonzero magnitude: the exact
// value m * 2^e rounded to 18 decimal digits, to nearest with ties to even,
// as digits * 10^exponent with 10^17 <= digits < 10^18.
//   0.125              -> 125000000000000000 * 10^-18
//   0.125 - 2^-60      -> 124999999999999999 * 10^-18   (0.12499999999999999913...)
//   0.125 - 2^-66      -> 125000000000000000 * 10^-18   (0.12499999999999999998...)
//   2^58               -> 288230376151711744 * 10^0
//   10^17 + 1/2        -> 100000000000000000 * 10^0     (a tie, kept even)
//   10^18 - 1/2        -> 100000000000000000 * 10^1     (a tie, carried to 10^18)
//   2^127              -> 170141183460469232 * 10^21
//   largest finite     -> 118973149535723177 * 10^4915
//   smallest subnormal -> 364519953188247460 * 10^-4968
inline constexpr int reducedDigits = 18;

struct ReducedDecimal {
    std::uint64_t digits;
    int exponent;

    friend bool operator==(const ReducedDecimal&, const ReducedDecimal&) = default;
};

// 10^0 ... 10^19, the powers below 2^64.
inline constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
    std::array<std::uint64_t, 20> table{};
    std::uint64_t power = 1;
    for (auto& entry : table) {
        entry = power;
        power *= 10;
    }
    return table;
}();

// 10^n for 0 <= n <= 19.
constexpr std::uint64_t powerOfTen(int n) { return powersOfTen[static_cast<std::size_t>(n)]; }

}  // namespace mirror
