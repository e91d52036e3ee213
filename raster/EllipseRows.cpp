#include "EllipseRows.h"

#include <algorithm>
#include <cmath>

namespace mirror {

namespace {

__extension__ typedef unsigned __int128 UInt128;

// floor(sqrt(q)), exact: the estimate from double is corrected in whole steps.
std::uint64_t squareRootFloor(std::uint64_t q)
{
    auto s = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(q)));
    while (s > 0 && UInt128(s) * s > q) {
        --s;
    }
    while (UInt128(s + 1) * (s + 1) <= q) {
        ++s;
    }
    return s;
}

}  // namespace

EllipseRows::EllipseRows(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
    : centreX2(left + right - 1), centreY2(top + bottom - 1), alpha(static_cast<std::uint64_t>(right - left - 1)),
      beta(static_cast<std::uint64_t>(bottom - top - 1)), alpha2(UInt128(alpha) * alpha), beta2(UInt128(beta) * beta)
{
}

std::int64_t EllipseRows::atOrBelow(std::uint64_t s) const
{
    if (s % 2 != alpha % 2) {
        return static_cast<std::int64_t>(s) - 1;
    }
    return static_cast<std::int64_t>(s);
}

// Row pixel at least x (x ≡ α, x >= 2) <=> |F(x, y)| < |F(x - 2, y)|
// <=> F(x - 2, y) + F(x, y) < 0 <=> ((x - 1)² + 1)β² < α²(β² - y²), and
// m²β² <= R <=> m² <= floor(R / β²). Every term stays below α²β² < 2^128.
std::uint64_t EllipseRows::rowPixel(std::uint64_t y) const
{
    const UInt128 room = alpha2 * (beta2 - UInt128(y) * y);
    if (room <= beta2) {
        return alpha % 2;
    }
    const std::uint64_t m = squareRootFloor(static_cast<std::uint64_t>((room - beta2 - 1) / beta2));
    return static_cast<std::uint64_t>(atOrBelow(m + 1));
}

// Column pixel at least y (y ≡ β, y >= 2) <=> |F(x, y)| <= |F(x, y - 2)|
// <=> F(x, y - 2) + F(x, y) <= 0 <=> x²β² <= α²(β² - (y - 1)² - 1).
// Rows 0 and 1 are the least a column pixel can be.
EllipseRows::Columns EllipseRows::columnsOfRow(std::uint64_t y) const
{
    const auto largestX = [this](std::uint64_t yAbove) -> std::int64_t {
        const UInt128 d = UInt128(yAbove - 1) * (yAbove - 1) + 1;
        if (d > beta2) {
            return -1;
        }
        return static_cast<std::int64_t>(squareRootFloor(static_cast<std::uint64_t>(alpha2 * (beta2 - d) / beta2)));
    };
    Columns columns{static_cast<std::int64_t>(alpha % 2), static_cast<std::int64_t>(alpha)};
    if (y >= 2) {
        const std::int64_t s = largestX(y);
        columns.to = s < 0 ? -1 : atOrBelow(static_cast<std::uint64_t>(s));
    }
    // The first column whose pixel is not y + 2 or beyond.
    const std::int64_t below = largestX(y + 2);
    if (below >= 0) {
        columns.from = atOrBelow(static_cast<std::uint64_t>(below) + 2);
    }
    return columns;
}

EllipseRows::Row EllipseRows::row(std::int64_t j) const
{
    const std::int64_t yDoubled = 2 * j - centreY2;
    const auto y = static_cast<std::uint64_t>(yDoubled < 0 ? -yDoubled : yDoubled);

    const auto rowX = static_cast<std::int64_t>(rowPixel(y));
    Columns columns = columnsOfRow(y);
    if (y >= 2) {
        columns.to = std::min(columns.to, static_cast<std::int64_t>(rowPixel(y - 2)) - 2);
    }
    // The row's outline run on the right half, x = inner..outer.
    std::int64_t inner = rowX;
    std::int64_t outer = rowX;
    if (columns.from <= columns.to) {
        inner = std::min(inner, columns.from);
        outer = std::max(outer, columns.to);
    }
    // X and the centre have one parity, so the halves are whole columns.
    return {(centreX2 - outer) / 2, (centreX2 + outer) / 2, (centreX2 - inner) / 2 + 1, (centreX2 + inner) / 2 - 1};
}

}  // namespace mirror
