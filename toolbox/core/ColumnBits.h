// A row of bits, one a column, for the columns that a few rows' runs cover together: runs are
// marked in any order, and read back left to right as the runs of marked columns, those less
// than a gap apart joined. Marking and reading cost a few operations a run and a word, with
// no sorting or merging of the rows' runs.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tb {

class ColumnBits {
  public:
    // Columns 0 to `width` - 1.
    explicit ColumnBits(int width = 0)
        : bits_(static_cast<std::size_t>(std::max(width, 0)) / 64 + 2, 0) {}

    bool empty() const { return first_ > last_; }

    // Marks columns [left, right), inside the width.
    void mark(int left, int right) {
        if (left >= right)
            return;
        const auto from = static_cast<std::size_t>(left);
        const auto to = static_cast<std::size_t>(right) - 1;  // the last column
        const std::size_t a = from / 64, z = to / 64;
        const std::uint64_t head = ~std::uint64_t{0} << (from % 64);
        const std::uint64_t tail = ~std::uint64_t{0} >> (63 - to % 64);
        if (a == z) {
            bits_[a] |= head & tail;
        } else {
            bits_[a] |= head;
            for (std::size_t w = a + 1; w < z; ++w)
                bits_[w] = ~std::uint64_t{0};
            bits_[z] |= tail;
        }
        first_ = std::min(first_, a);
        last_ = std::max(last_, z);
    }

    // Calls `f(left, right)` for each run of marked columns, left to right, runs less than
    // `gap` columns apart joined into one, and clears the marks.
    template <class F>
    void take(int gap, F&& f) {
        if (empty())
            return;
        // The word after the last marked is clear, so every run of set bits ends by then.
        const int end = static_cast<int>((last_ + 1) * 64);
        int left = next(static_cast<int>(first_ * 64), true);
        while (left < end) {
            int right = next(left, false);
            int after = next(right, true);
            while (after < end && after < right + gap) {
                right = next(after, false);
                after = next(right, true);
            }
            f(left, right);
            left = after;
        }
        std::fill(bits_.begin() + static_cast<std::ptrdiff_t>(first_),
                  bits_.begin() + static_cast<std::ptrdiff_t>(last_) + 1, std::uint64_t{0});
        first_ = kNone;
        last_ = 0;
    }

  private:
    static constexpr std::size_t kNone = ~std::size_t{0};

    // The first column from `x` on whose bit is `set`; for a set bit, past the last marked
    // word when there is none (a clear one is always found by the word after it).
    int next(int x, bool set) const {
        std::size_t w = static_cast<std::size_t>(x) / 64;
        const std::size_t last = set ? last_ : last_ + 1;
        if (w > last)
            return x;
        std::uint64_t word = (set ? bits_[w] : ~bits_[w]) & (~std::uint64_t{0} << (x % 64));
        while (word == 0) {
            if (++w > last)
                return static_cast<int>(w * 64);
            word = set ? bits_[w] : ~bits_[w];
        }
        return static_cast<int>(w * 64) + std::countr_zero(word);
    }

    std::vector<std::uint64_t> bits_;
    std::size_t first_ = kNone, last_ = 0;  // the words marked
};

}  // namespace tb
