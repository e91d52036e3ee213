#pragma once

#include <cstddef>
#include <string_view>

namespace mirror::utf8 {

// The length in bytes of the well-formed UTF-8 character that starts the
// text, 0 when the text is empty or does not start with one (a stray
// continuation byte, an overlong or cut-off sequence, a surrogate).
//   "a" -> 1   "\xC3\xB7x" -> 2   "\xE2\x80\xAF" -> 3   "\xC3" -> 0   "\xC0\x80" -> 0
constexpr std::size_t firstCharacterLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t n = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < n || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return n;
}

}  // namespace mirror::utf8
