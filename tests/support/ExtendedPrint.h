#pragma once

#include <cstdio>
#include <string>

#include "Extended.h"

// An extended value's fields for failure messages, e.g. "+3FFF:8000000000000000"
// for 1, the same for the hardware and the software type.
inline std::string describe(mirror::ext::Extended x)
{
    const mirror::ext::Parts p = mirror::ext::decompose(x);
    char text[32];
    std::snprintf(text, sizeof text, "%c%04X:%016llX", p.negative ? '-' : '+', p.biasedExponent,
                  static_cast<unsigned long long>(p.significand));
    return text;
}
