#pragma once

#include <cstdint>
#include <limits>

// Extended-precision arithmetic with the floating-point faults trapped.
//
// Every operation is one x87 operation on 80-bit values (64-bit
// significand, round to nearest, ties to even). An operation that divides a
// non-zero value by zero raises EZeroDivide, one without a defined result
// (0/0, the square root of a negative number, a NaN produced from numbers)
// raises EInvalidOp, and one whose result exceeds the range raises
// EOverflow. A faulting operation returns nothing, so the caller stores
// nothing. Underflow and inexact results pass silently.
namespace mirror::ext {

using Extended = long double;

// MSVC's long double is a plain double (53-bit significand): there every
// step would silently round to double. Such a build is refused.
static_assert(std::numeric_limits<long double>::digits == 64,
              "Tovanel needs long double to be the x87 80-bit extended format (64-bit significand); "
              "this compiler's long double is not (MSVC's is a 53-bit double). "
              "Build with GCC or Clang for x86, on Windows with MinGW-w64.");

// pi rounded to the nearest extended value, 3.14159265358979323851, and
// exactly half of it.
inline constexpr Extended pi = 0xC.90FDAA22168C235p-2L;
inline constexpr Extended halfPi = 0xC.90FDAA22168C235p-3L;

Extended add(Extended x, Extended y);
Extended sub(Extended x, Extended y);
Extended mul(Extended x, Extended y);
Extended div(Extended x, Extended y);
Extended sqrt(Extended x);
Extended arctan(Extended x);  // principal value, in radians
Extended tan(Extended x);

// Stores an extended value in a double (rounded to nearest, ties to even).
double toDouble(Extended x);

// Rounds to the nearest integer, ties to even, and keeps the low 32 bits of
// the 64-bit result. NaN or a magnitude of 2^63 or more raises EInvalidOp.
//   2.5 -> 2, 3.5 -> 4, -2.5 -> -2, 4294967297.0 -> 1
std::int32_t roundPixel(Extended x);

}  // namespace mirror::ext
