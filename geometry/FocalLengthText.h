#pragma once

#include <cstdint>
#include <string_view>

namespace mirror {

// The focal-length control's reading of its text: optional leading blanks,
// one optional sign, then decimal digits, or hexadecimal digits after "$",
// "0x" or "0X"; the signed value must lie in the 32-bit range. Any other
// text reads as 0. The text is UTF-8; any byte outside ASCII is no digit.
//   "100" -> 100   "  -7" -> -7   "$1F" -> 31   "-0x80000000" -> -2147483648
//   "" -> 0   "+" -> 0   "1.5" -> 0   "12 " -> 0   "2147483648" -> 0
std::int32_t focalLengthFromText(std::string_view text);

}  // namespace mirror
