#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Angles.h"
#include "Shapes.h"

namespace tb {

namespace {

using i64 = std::int64_t;

i64 floorDiv(i64 n, i64 d) {  // d > 0
    const i64 q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// Largest r with r * r <= n; n is a squared half-width in doubled units, below 2^32.
i64 isqrt(std::uint64_t n) {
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

// The pixels whose angle lies in [theta, theta + 180): the side of the line through the centre
// at angle theta that is clockwise from the ray at theta. The ray itself belongs to the half,
// the opposite ray does not, and the centre belongs to the half that holds angle 0; so the
// halves at theta and theta + 180 split the plane exactly.
struct HalfPlane {
    const Oval& oval;
    i64 sin, cos;

    HalfPlane(const Oval& o, int theta) : oval(o) {
        const Direction d = directionOf(theta);
        sin = d.sin;
        cos = d.cos;
    }

    // The clockwise normal is (cos, -sin) in a space scaled so that the rectangle is a square,
    // with up positive; in pixel units that is the sign of cos*H*X + sin*W*Y.
    bool contains(i64 x, i64 y) const {
        const i64 xx = oval.doubledX(x);
        const i64 yy = oval.doubledY(y);
        const i64 side = cos * oval.h * xx + sin * oval.w * yy;
        if (side != 0)
            return side > 0;
        const i64 along = sin * oval.h * xx - cos * oval.w * yy;
        if (along != 0)
            return along > 0;
        return sin < 0 || (sin == 0 && cos > 0);
    }

    // Along a row the half is a run that reaches one end of [first, last]: [cut, last] when it
    // opens to the right, [first, cut] when it opens to the left.
    struct Run {
        bool opensRight;
        i64 cut;
        i64 lo(i64 first) const { return opensRight ? cut : first; }
        i64 hi(i64 last) const { return opensRight ? last : cut; }
    };

    // Rows are visited top to bottom. Where the boundary line crosses a row is a fraction
    // N / d of a column, kept as quotient and remainder so that the next row costs a few
    // additions instead of a division; a remainder of 0 puts a pixel centre on the line, and
    // only then is the exact test asked.
    void startAt(i64 y) {
        slope_ = cos * oval.h;  // along a row the side test is 2 * slope * x + e0
        if (slope_ == 0)
            return;
        divisor_ = 2 * (slope_ > 0 ? slope_ : -slope_);
        const i64 e0 = slope_ * (1 - oval.sumX) + sin * oval.w * oval.doubledY(y);
        const i64 n = slope_ > 0 ? -e0 : e0;
        const i64 step = (slope_ > 0 ? -2 : 2) * sin * oval.w;
        quotient_ = floorDiv(n, divisor_);
        remainder_ = n - quotient_ * divisor_;
        quotientStep_ = floorDiv(step, divisor_);
        remainderStep_ = step - quotientStep_ * divisor_;
    }

    void advance() {
        if (slope_ == 0)
            return;
        quotient_ += quotientStep_;
        remainder_ += remainderStep_;
        if (remainder_ >= divisor_) {
            remainder_ -= divisor_;
            ++quotient_;
        }
    }

    // The half along row y, the row last started at or advanced to.
    Run onRow(i64 y, i64 first, i64 last) const {
        if (slope_ > 0) {
            const i64 cut = remainder_ != 0 || !contains(quotient_, y) ? quotient_ + 1 : quotient_;
            return {true, std::clamp(cut, first, last + 1)};
        }
        if (slope_ < 0) {
            const i64 cut = remainder_ != 0 || contains(quotient_, y) ? quotient_ : quotient_ - 1;
            return {false, std::clamp(cut, first - 1, last)};
        }
        // A horizontal boundary: the row lies wholly on one side, or is the line itself.
        const i64 side = sin * oval.w * oval.doubledY(y);
        if (side != 0)
            return side > 0 ? Run{true, first} : Run{true, last + 1};
        const bool opensRight = sin > 0;
        i64 cut = floorDiv(oval.sumX - 1, 2) + (opensRight ? 1 : 0);
        // The ray at theta decides which way the row opens; the centre pixel settles ties.
        if (opensRight) {
            cut = std::clamp(cut, first, last + 1);
            while (cut > first && contains(cut - 1, y))
                --cut;
            while (cut <= last && !contains(cut, y))
                ++cut;
            return {true, cut};
        }
        cut = std::clamp(cut, first - 1, last);
        while (cut < last && contains(cut + 1, y))
            ++cut;
        while (cut >= first && !contains(cut, y))
            --cut;
        return {false, cut};
    }

  private:
    i64 slope_ = 0, divisor_ = 1;
    i64 quotient_ = 0, remainder_ = 0, quotientStep_ = 0, remainderStep_ = 0;
};

void emit(SpanTarget& target, i64 y, i64 lo, i64 hi) {
    if (lo <= hi)
        target.span(static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi + 1));
}

}  // namespace

void OvalSpans::prepare(const Box& rect, const Box& reach) {
    if (ready_ && rect == rect_ && reach == reach_)
        return;
    ready_ = true;
    rect_ = rect;
    reach_ = reach;
    rows_.clear();
    if (rect.empty())
        return;
    const Oval oval(rect);
    firstRow_ = std::max(rect.top, reach.top);
    const int endRow = std::min(rect.bottom, reach.bottom);
    for (int y = firstRow_; y < endRow; ++y) {
        i64 first, last;
        if (!oval.row(y, first, last)) {
            rows_.push_back({1, 0});
            continue;
        }
        rows_.push_back({static_cast<int>(std::max<i64>(first, reach.left)),
                         static_cast<int>(std::min<i64>(last, reach.right - 1))});
    }
}

bool OvalSpans::row(int y, int& first, int& last) const {
    const int i = y - firstRow_;
    if (i < 0 || i >= static_cast<int>(rows_.size()))
        return false;
    first = rows_[static_cast<std::size_t>(i)].first;
    last = rows_[static_cast<std::size_t>(i)].second;
    return first <= last;
}

void scanWedge(const Box& rect, int startAngle, int arcAngle, SpanTarget& target) {
    OvalSpans oval;
    oval.prepare(rect, target.reach());
    scanWedge(oval, startAngle, arcAngle, target);
}

void scanWedge(const OvalSpans& spans, int startAngle, int arcAngle, SpanTarget& target) {
    const Box& rect = spans.rect();
    if (rect.empty() || arcAngle == 0)
        return;
    const bool whole = arcAngle >= 360 || arcAngle <= -360;
    if (arcAngle < 0) {
        startAngle += arcAngle;
        arcAngle = -arcAngle;
    }
    const Oval oval(rect);
    HalfPlane begin(oval, normalizedDegrees(startAngle));
    HalfPlane end(oval, normalizedDegrees(startAngle + arcAngle));
    const bool narrow = arcAngle <= 180;  // begin minus end; wider arcs are begin plus not-end

    const Box& reach = spans.reach();
    const int firstRow = std::max(rect.top, reach.top);
    const int lastRow = std::min(rect.bottom, reach.bottom);  // exclusive
    begin.startAt(firstRow);
    end.startAt(firstRow);
    for (int y = firstRow; y < lastRow; ++y, begin.advance(), end.advance()) {
        int first, last;
        if (!spans.row(y, first, last))
            continue;
        if (whole) {
            emit(target, y, first, last);
            continue;
        }
        const auto a = begin.onRow(y, first, last);
        const auto b = end.onRow(y, first, last);
        // Not-end along the row is the complementary run.
        const i64 notEndLo = b.opensRight ? first : b.cut + 1;
        const i64 notEndHi = b.opensRight ? b.cut - 1 : last;
        const i64 aLo = a.lo(first), aHi = a.hi(last);
        if (narrow) {
            emit(target, y, std::max(aLo, notEndLo), std::min(aHi, notEndHi));
        } else if (aLo > aHi) {
            emit(target, y, notEndLo, notEndHi);
        } else if (notEndLo > notEndHi) {
            emit(target, y, aLo, aHi);
        } else if (aHi + 1 < notEndLo || notEndHi + 1 < aLo) {
            emit(target, y, aLo, aHi);
            emit(target, y, notEndLo, notEndHi);
        } else {
            emit(target, y, std::min(aLo, notEndLo), std::max(aHi, notEndHi));
        }
    }
}

}  // namespace tb
