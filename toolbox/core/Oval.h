// The oval inscribed in a rectangle, in exact integer arithmetic, and the integer square root
// it needs (floorDiv is Geometry's, shared with the hosts). Below both the oval's prepared rows
// (OvalSpans) and the wedges cut from it (WedgeRows), which share it.
#pragma once

#include <cmath>
#include <cstdint>

#include "Geometry.h"

namespace tb {

namespace wedge {

using i64 = std::int64_t;

using tb::floorDiv;

// Largest r with r * r <= n; n is a squared half-width in doubled units, below 2^32.
inline i64 isqrt(std::uint64_t n) {
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return static_cast<i64>(r);
}

// The inscribed ellipse in doubled units centred on the rectangle's centre: pixel (x, y) has
// its centre at X = 2x + 1 - (left + right), Y = 2y + 1 - (top + bottom), and lies inside when
// X^2 H^2 + Y^2 W^2 <= W^2 H^2 with W, H the rectangle's width and height.
struct Oval {
    i64 sumX, sumY, w, h;

    explicit Oval(const Box& r)
        : sumX(i64{r.left} + r.right), sumY(i64{r.top} + r.bottom), w(r.width()), h(r.height()) {}

    i64 doubledX(i64 x) const { return 2 * x + 1 - sumX; }
    i64 doubledY(i64 y) const { return 2 * y + 1 - sumY; }

    // The columns [first, last] of the oval on row y, which lies inside the rectangle.
    bool row(i64 y, i64& first, i64& last) const {
        const i64 yy = doubledY(y);
        // X^2 <= W^2 (H^2 - Y^2) / H^2; all three factors stay below 2^32, the product below 2^64.
        const auto w2 = static_cast<std::uint64_t>(w * w);
        const auto rest = static_cast<std::uint64_t>(h * h - yy * yy);
        const std::uint64_t bound = (w2 * rest) / static_cast<std::uint64_t>(h * h);
        i64 xMax = isqrt(bound);
        if (((xMax - (w + 1)) & 1) != 0)
            --xMax;  // X has the parity of W + 1
        if (xMax < 0)
            return false;
        first = (-xMax + sumX - 1) / 2;  // exact: the numerators are even
        last = (xMax + sumX - 1) / 2;
        return true;
    }
};

}  // namespace wedge

}  // namespace tb
