// The geometry of a wedge of an oval, row by row: the wedge's two edges as half-planes walked
// down the rows, over the inscribed ellipse of Oval.h. Shared by the shape scanner, which draws
// one wedge at once, and the exclusive-or layer, which settles all the shapes it holds in one
// sweep down the rows.
#pragma once

#include <algorithm>

#include "Angles.h"
#include "Geometry.h"
#include "Oval.h"
#include "OvalSpans.h"

namespace tb {

namespace wedge {

// The pixels whose angle lies in [theta, theta + 180): the side of the line through the centre
// at angle theta that is clockwise from the ray at theta. The ray itself belongs to the half,
// the opposite ray does not, and the centre belongs to the half that holds angle 0; so the
// halves at theta and theta + 180 split the plane exactly.
struct HalfPlane {
    Oval oval;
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
    [[gnu::always_inline]] Run onRow(i64 y, i64 first, i64 last) const {
        if (slope_ > 0) {
            const i64 cut = remainder_ != 0 || !contains(quotient_, y) ? quotient_ + 1 : quotient_;
            return {true, std::clamp(cut, first, last + 1)};
        }
        if (slope_ < 0) {
            const i64 cut = remainder_ != 0 || contains(quotient_, y) ? quotient_ : quotient_ - 1;
            return {false, std::clamp(cut, first - 1, last)};
        }
        return onLevelRow(y, first, last);
    }

    // The same for a horizontal boundary: the row lies wholly on one side, or is the line
    // itself, where the ray at theta decides which way the row opens and the centre pixel
    // settles ties.
    Run onLevelRow(i64 y, i64 first, i64 last) const {
        const i64 side = sin * oval.w * oval.doubledY(y);
        if (side != 0)
            return side > 0 ? Run{true, first} : Run{true, last + 1};
        const bool opensRight = sin > 0;
        i64 cut = floorDiv(oval.sumX - 1, 2) + (opensRight ? 1 : 0);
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

}  // namespace wedge

// A half-open run of columns on one row.
struct Columns {
    int x0, x1;
};

// A wedge of a prepared oval, a row at a time from the top of the oval's reach down.
class WedgeRows {
  public:
    WedgeRows(const OvalSpans& spans, int startAngle, int arcAngle);

    // The rows the wedge may have pixels on.
    int firstRow() const { return firstRow_; }
    int endRow() const { return endRow_; }

    // The wedge's columns on row y, at most two runs; returns how many. Rows are asked for
    // one after the other from firstRow().
    [[gnu::always_inline]] int next(int y, Columns out[2]) {
        int count = 0;
        int first, last;
        if (spans_->row(y, first, last)) {
            if (whole_) {
                add(out, count, first, last);
            } else {
                using wedge::i64;
                const auto a = begin_.onRow(y, first, last);
                const auto b = end_.onRow(y, first, last);
                // Not-end along the row is the complementary run.
                const i64 notEndLo = b.opensRight ? first : b.cut + 1;
                const i64 notEndHi = b.opensRight ? b.cut - 1 : last;
                const i64 aLo = a.lo(first), aHi = a.hi(last);
                if (narrow_) {
                    add(out, count, std::max(aLo, notEndLo), std::min(aHi, notEndHi));
                } else if (aLo > aHi) {
                    add(out, count, notEndLo, notEndHi);
                } else if (notEndLo > notEndHi) {
                    add(out, count, aLo, aHi);
                } else if (aHi + 1 < notEndLo || notEndHi + 1 < aLo) {
                    add(out, count, aLo, aHi);
                    add(out, count, notEndLo, notEndHi);
                } else {
                    add(out, count, std::min(aLo, notEndLo), std::max(aHi, notEndHi));
                }
            }
        }
        begin_.advance();
        end_.advance();
        return count;
    }

  private:
    static void add(Columns out[2], int& count, wedge::i64 lo, wedge::i64 hi) {
        if (lo <= hi)
            out[count++] = {static_cast<int>(lo), static_cast<int>(hi + 1)};
    }

    const OvalSpans* spans_;
    wedge::Oval oval_;
    wedge::HalfPlane begin_, end_;
    bool whole_ = false;
    bool narrow_ = true;  // begin minus end; wider arcs are begin plus not-end
    int firstRow_ = 0, endRow_ = 0;
};

}  // namespace tb
