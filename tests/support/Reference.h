// Slow, obviously right answers for the drawing tests, written from the geometry itself rather
// than from the toolbox's span code: pixel centres, the ellipse equation, angles from atan2.
#pragma once

#include <cmath>
#include <numbers>

#include "core/Geometry.h"
#include "core/Pattern.h"

namespace ref {

inline bool inRect(const tb::Box& r, int x, int y) {
    return r.contains(x, y);
}

inline bool onFrame(const tb::Box& r, int x, int y) {
    return r.contains(x, y) && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
}

// The pixel's centre lies inside or on the ellipse inscribed in r, judged on the pixel alone
// in exact 128-bit arithmetic (coordinates doubled so that centres are whole numbers).
__extension__ typedef __int128 Int128;

inline bool inOval(const tb::Box& r, int x, int y) {
    if (!r.contains(x, y))
        return false;
    const Int128 a = r.width(), b = r.height();
    const Int128 dx = Int128{2} * x + 1 - r.left - r.right;
    const Int128 dy = Int128{2} * y + 1 - r.top - r.bottom;
    return dx * dx * b * b + dy * dy * a * a <= a * a * b * b;
}

// The angle of the pixel's centre in degrees [0, 360): 0 at 12 o'clock, clockwise, measured on
// the rectangle squashed into a square (so 45 is the top-right corner). Centres on the axes or
// the diagonals get their angle exactly; the centre of the oval counts as angle 0.
inline double angleOf(const tb::Box& r, int x, int y) {
    const long long dx = 2LL * x + 1 - r.left - r.right;  // doubled offsets from the centre
    const long long dy = -(2LL * y + 1 - r.top - r.bottom);
    const long long u = dx * r.height(), w = dy * r.width();  // squashed, scaled by 2WH
    if (u == 0)
        return w >= 0 ? 0 : 180;
    if (w == 0)
        return u > 0 ? 90 : 270;
    if (u == w)
        return u > 0 ? 45 : 225;
    if (u == -w)
        return u > 0 ? 135 : 315;
    double deg =
        std::atan2(static_cast<double>(u), static_cast<double>(w)) * 180.0 / std::numbers::pi;
    return deg < 0 ? deg + 360 : deg;
}

enum class Verdict { Out, In, Either };

// Whether the pixel lies in the wedge [start, start + arc) with 0 < arc < 360. A pixel within a
// hair of an edge that is not a multiple of 45 degrees may go either way: the toolbox takes
// such edges from a rounded table.
inline Verdict inWedge(const tb::Box& r, int x, int y, int start, int arc) {
    if (!inOval(r, x, y))
        return Verdict::Out;
    const double a = angleOf(r, x, y);
    auto from = [&](double edge) {
        const double d = std::fmod(a - edge, 360.0);
        return d < 0 ? d + 360 : d;
    };
    auto near = [&](int edge) {
        const double d = from(edge);
        return edge % 45 != 0 && (d < 1e-3 || 360 - d < 1e-3);
    };
    if (near(start) || near(start + arc))
        return Verdict::Either;
    return from(start) < arc ? Verdict::In : Verdict::Out;
}

inline bool patternBit(const tb::Pattern& p, int x, int y) {
    const int row = ((y % 8) + 8) % 8, column = ((x % 8) + 8) % 8;
    return (p.pat[row] >> (7 - column)) & 1;
}

}  // namespace ref
