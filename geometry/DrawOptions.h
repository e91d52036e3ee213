#pragma once

namespace mirror {

// The three option controls as one paint pass reads them.
struct DrawOptions {
    int showLinesIndex = 1;  // 0 "Incoming Ray", 1 "Ray + Reflected"
    bool tangent = true;  // "Show tangent and normal lines"
    bool verbose = true;  // "Show calculations"

    friend bool operator==(const DrawOptions&, const DrawOptions&) = default;
};

}  // namespace mirror
