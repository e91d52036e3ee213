#pragma once

#include <cstdint>

namespace mirror {

// The rows of GDI's Ellipse(l, t, r, b) for an ordered box of at least 3 x 3
// pixels (columns l..r-1, rows t..b-1), each in constant time, exact for
// any box with 32-bit corners.
//
// The curve is the ellipse through the centres of the box's border pixels.
// In doubled coordinates about the box's centre, X = 2i - (l + r - 1) and
// Y = 2j - (t + b - 1), it is F(X, Y) = X²β² + Y²α² - α²β² = 0 with the
// doubled semi-axes α = r - l - 1 and β = b - t - 1; pixel centres have
// X ≡ α and Y ≡ β (mod 2), two apart.
//
// The pen walks the curve as it walks a line, one pixel a step: in each
// quarter, one pixel a column where the curve is flat and one a row where it
// is steep, each the pixel with the smallest |F| among the two that straddle
// the curve. With x = |X| and y = |Y|:
//  - row y always has its row pixel x_r(y), ties to the inner one;
//  - column x has its column pixel y_c(x), ties to the outer one, where that
//    does not turn a corner: when y_c(x) <= 1 (the middle rows) or
//    x < x_r(y_c(x) - 2), left of the pixel of the next row towards the
//    middle. Otherwise the pixel of the next row continues the walk
//    diagonally, as a line's step does.
// The brush fills the pixels between the two outline runs of a row.
class EllipseRows {
public:
    EllipseRows(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);

    // Row j (t <= j < b) is outline over columns outerLeft..outerRight apart
    // from innerLeft..innerRight, which the brush fills (none when
    // innerLeft > innerRight).
    struct Row {
        std::int64_t outerLeft;
        std::int64_t outerRight;
        std::int64_t innerLeft;
        std::int64_t innerRight;
    };
    Row row(std::int64_t j) const;

private:
    __extension__ typedef unsigned __int128 UInt128;

    // x_r(y): the row pixel of row y.
    std::uint64_t rowPixel(std::uint64_t y) const;
    // The smallest and largest x whose column pixel y_c(x) is y; empty when
    // from > to.
    struct Columns {
        std::int64_t from;
        std::int64_t to;
    };
    Columns columnsOfRow(std::uint64_t y) const;
    // The largest x ≡ α (mod 2) with x <= s; -1 when there is none.
    std::int64_t atOrBelow(std::uint64_t s) const;

    std::int64_t centreX2;  // l + r - 1
    std::int64_t centreY2;  // t + b - 1
    std::uint64_t alpha;
    std::uint64_t beta;
    UInt128 alpha2;
    UInt128 beta2;
};

}  // namespace mirror
