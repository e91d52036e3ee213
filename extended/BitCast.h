#pragma once

#include <type_traits>

namespace mirror {

// std::bit_cast, which Emscripten 3.1.6's C++ library (Debian's) lacks; GCC
// and Clang have the builtin it rests on.
template <class To, class From>
requires(sizeof(To) == sizeof(From)
         && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>) constexpr To
    bitCast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}

}  // namespace mirror
