// Plane geometry shared by every layer of the toolbox.
//
// Coordinates lie on the lines between pixels: a rectangle covers the pixels of rows top..bottom-1
// and columns left..right-1. `Point` and `Rect` are the records the program passes around (signed
// 16-bit fields, in the order the program's calls expect); `Box` is the toolbox's own working
// rectangle with 32-bit fields, wide enough that no sum or difference of 16-bit values overflows.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace tb {

// n / d rounded down, where C++ rounds toward zero, for d > 0: which of the cells of d, counted
// from 0, holds n.
template <std::integral T>
constexpr T floorDiv(T n, std::type_identity_t<T> d) {
    const T q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

struct Point {
    std::int16_t v = 0;
    std::int16_t h = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Half-open box [left, right) x [top, bottom). Empty when right <= left or bottom <= top.
// Made only by name (Box::ltrb, Box::xywh, ...), so the order of its edges, which is not
// the order of Rect's, never hides in braces.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Box() = default;
    static constexpr Box ltrb(int left, int top, int right, int bottom) {
        return Box(left, top, right, bottom);
    }
    static constexpr Box xywh(int x, int y, int width, int height) {
        return Box(x, y, x + width, y + height);
    }
    static constexpr Box fromRect(const Rect& r) { return ltrb(r.left, r.top, r.right, r.bottom); }
    static constexpr Box fromSize(int width, int height) { return ltrb(0, 0, width, height); }

    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    long long area() const { return empty() ? 0 : static_cast<long long>(width()) * height(); }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }

    friend bool operator==(const Box&, const Box&) = default;

  private:
    constexpr Box(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
};

inline Box intersect(const Box& a, const Box& b) {
    const Box r = Box::ltrb(std::max(a.left, b.left), std::max(a.top, b.top),
                            std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    return r.empty() ? Box{} : r;
}

// The smallest box holding both; an empty box adds nothing.
inline Box unite(const Box& a, const Box& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return Box::ltrb(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom));
}

}  // namespace tb
