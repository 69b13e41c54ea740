#include "XorLayer.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <tuple>

#include "Shapes.h"
#include "WedgeRows.h"

namespace tb {

XorLayer::XorLayer(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      row_(static_cast<std::size_t>(width_) / 64 + 1),
      noted_((row_.size() + 63) / 64) {}

void XorLayer::holdFrame(const Box& rect) {
    if (!rect.empty())
        shapes_.push_back({true, rect, 0, 0});
}

void XorLayer::holdWedge(const Box& rect, int startAngle, int arcAngle) {
    if (!rect.empty() && arcAngle != 0)
        shapes_.push_back({false, rect, startAngle, arcAngle});
}

void XorLayer::cancelPairs() {
    const auto key = [](const Shape& s) {
        return std::tie(s.frame, s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, s.startAngle,
                        s.arcAngle);
    };
    std::sort(shapes_.begin(), shapes_.end(),
              [&](const Shape& a, const Shape& b) { return key(a) < key(b); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < shapes_.size();) {
        if (i + 1 < shapes_.size() && shapes_[i] == shapes_[i + 1]) {
            i += 2;
            continue;
        }
        shapes_[kept++] = shapes_[i++];
    }
    shapes_.resize(kept);
}

const OvalSpans& XorLayer::oval(const Box& rect, const Box& reach) {
    for (KeptOval& kept : ovals_) {
        if (kept.spans->rect() == rect && kept.spans->reach() == reach) {
            kept.usedBy = settlings_;
            return *kept.spans;
        }
    }
    // One this settling does not use yet, else a new one: the shapes being settled keep
    // pointers to theirs.
    for (KeptOval& kept : ovals_) {
        if (kept.usedBy != settlings_) {
            kept.spans->prepare(rect, reach);
            kept.usedBy = settlings_;
            return *kept.spans;
        }
    }
    ovals_.push_back({std::make_unique<OvalSpans>(), settlings_});
    ovals_.back().spans->prepare(rect, reach);
    return *ovals_.back().spans;
}

namespace {

// Bit i of the result is the parity of bits 0..i of `bits`.
std::uint64_t runningParity(std::uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

}  // namespace

void XorLayer::collectRow(int y) {
    // Odd coverage runs from a bit where the parity turns 1 to the next where it turns 0. A
    // run may go on across words, those without flips included, and ends by the last noted
    // word because flips come in pairs.
    bool odd = false;
    int runStart = 0;
    for (std::size_t n = 0; n < noted_.size(); ++n) {
        for (std::uint64_t words = noted_[n]; words != 0; words &= words - 1) {
            const std::size_t w = n * 64 + static_cast<std::size_t>(std::countr_zero(words));
            std::uint64_t parity = runningParity(row_[w]);
            row_[w] = 0;
            if (odd)
                parity = ~parity;
            const int base = static_cast<int>(w) * 64;
            std::uint64_t rest = parity;
            int at = 0;
            while (at < 64) {
                if (!odd) {
                    if (rest == 0)
                        break;
                    const int skip = std::countr_zero(rest);
                    at += skip;
                    rest >>= skip;
                    runStart = base + at;
                    odd = true;
                } else {
                    const int len = std::countr_one(rest);
                    if (at + len >= 64)
                        break;  // the run goes on into the next word
                    at += len;
                    rest >>= len;
                    runs_.push_back({y, runStart, base + at});
                    odd = false;
                }
            }
        }
        noted_[n] = 0;
    }
}

void XorLayer::startCursors(const Box& reach) {
    cursors_.clear();
    for (const Shape& s : shapes_) {
        if (s.frame) {
            const int first = std::max(s.rect.top, reach.top);
            const int end = std::min(s.rect.bottom, reach.bottom);
            if (first < end)
                cursors_.push_back({first, end, s.rect, std::nullopt});
            continue;
        }
        WedgeRows wedge(oval(s.rect, reach), s.startAngle, s.arcAngle);
        if (wedge.firstRow() < wedge.endRow())
            cursors_.push_back({wedge.firstRow(), wedge.endRow(), s.rect, wedge});
    }
    std::sort(cursors_.begin(), cursors_.end(),
              [](const Cursor& a, const Cursor& b) { return a.first < b.first; });
}

void XorLayer::flipRow(int y, FlipTarget& target) {
    Columns columns[2];
    for (Cursor* c : active_) {
        if (c->wedge) {
            const int count = c->wedge->next(y, columns);
            for (int i = 0; i < count; ++i)
                target.span(y, columns[i].x0, columns[i].x1);
        } else {
            frameRow(c->rect, y, target);
        }
    }
}

void XorLayer::invertRow(PixelBuffer& pixels, int y, ChangedArea& changed) {
    // The edges that change move little from row to row, so the pixels a few rows below the
    // runs just found are the ones asked for next: ask for their cache lines now.
    constexpr int kRowsAhead = 4;
    const int below = std::min(y + kRowsAhead, pixels.height() - 1);
    const Pixel* flips = flips_[y & 7];
    Pixel* line = pixels.row(y);
    for (const Run& run : runs_) {
        __builtin_prefetch(pixels.row(below) + run.x0, 1);
        for (int x = run.x0; x < run.x1; ++x)
            line[x] ^= flips[x & 7];
        changed.addRun(y, run.x0, run.x1);
    }
    runs_.clear();
}

void XorLayer::apply(PixelBuffer& pixels, const Region& clip, ChangedArea& changed) {
    cancelPairs();
    FlipTarget target(pixels.bounds(), clip, FlipEnds(*this));
    const Box& reach = target.reach();
    if (!shapes_.empty() && !reach.empty()) {
        // Exclusive-or under the pattern: the colour bits of a pixel flip where the pattern's
        // bit is 1, for each of the eight column phases of each of the eight rows.
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column)
                flips_[row][column] = pattern_.bit(column, row) ? kColourBits : 0;
        }
        startCursors(reach);
        // Down the rows, with the shapes on each: those that start there join, and those that
        // have ended leave at the first row where one ends.
        active_.clear();
        std::size_t next = 0;
        int nextEnd = std::numeric_limits<int>::max();
        for (int y = cursors_.empty() ? 0 : cursors_[0].first;;) {
            while (next < cursors_.size() && cursors_[next].first == y) {
                active_.push_back(&cursors_[next++]);
                nextEnd = std::min(nextEnd, active_.back()->end);
            }
            flipRow(y, target);
            collectRow(y);
            invertRow(pixels, y, changed);
            ++y;
            if (y >= nextEnd) {
                std::erase_if(active_, [y](const Cursor* c) { return c->end <= y; });
                nextEnd = std::numeric_limits<int>::max();
                for (const Cursor* c : active_)
                    nextEnd = std::min(nextEnd, c->end);
            }
            if (active_.empty()) {
                if (next == cursors_.size())
                    break;
                y = cursors_[next].first;
            }
        }
    }
    shapes_.clear();
    ++settlings_;
    if (ovals_.size() > 2)
        ovals_.resize(2);
}

}  // namespace tb
