#pragma once

#include <cstdint>

// Signed 32-bit arithmetic that wraps around like the machine's integer
// registers (two's complement), without undefined behaviour.
namespace mirror::wrap32 {

inline std::int32_t fromLow32(std::uint64_t bits)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

inline std::int32_t add(std::int32_t x, std::int32_t y)
{
    return fromLow32(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) + static_cast<std::uint32_t>(y));
}

inline std::int32_t sub(std::int32_t x, std::int32_t y)
{
    return fromLow32(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) - static_cast<std::uint32_t>(y));
}

inline std::int32_t mul(std::int32_t x, std::int32_t y)
{
    return fromLow32(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * static_cast<std::uint32_t>(y));
}

}  // namespace mirror::wrap32
