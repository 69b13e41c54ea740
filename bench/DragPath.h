// The fixed pointer paths of the drag benchmarks, so that another program can follow the same
// ones: at step i of n, t = 2 pi i / n, and positions are rounded to the nearest pixel.
//   big:   anchor (W/20, H/20); pointer (W (0.825 + 0.125 sin 3t), H (0.825 + 0.125 sin(2t +
//   pi/4))) small: anchor (W/2 - 25, H/2 - 25); pointer anchor + (50 + 10 sin 3t, 50 + 10 sin(2t +
//   pi/4)) far:   anchor (W/8, H/8); pointer (30000 + 500 sin 3t, 30000 + 500 sin(2t + pi/4))
// Points are (h, v), in the window's local coordinates.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace bench {

enum class PathCase { Big, Small, Far };

inline std::optional<PathCase> pathCaseNamed(const std::string& name) {
    if (name == "big")
        return PathCase::Big;
    if (name == "small")
        return PathCase::Small;
    if (name == "far")
        return PathCase::Far;
    return std::nullopt;
}

struct PathPoint {
    int h, v;
};

inline PathPoint pathAnchor(PathCase c, int w, int h) {
    switch (c) {
        case PathCase::Big:
            return {static_cast<int>(std::lround(w / 20.0)),
                    static_cast<int>(std::lround(h / 20.0))};
        case PathCase::Small:
            return {static_cast<int>(std::lround(w / 2.0 - 25)),
                    static_cast<int>(std::lround(h / 2.0 - 25))};
        case PathCase::Far:
            break;
    }
    return {static_cast<int>(std::lround(w / 8.0)), static_cast<int>(std::lround(h / 8.0))};
}

inline PathPoint pathPointer(PathCase c, int w, int h, int i, int n) {
    const double t = 2 * std::numbers::pi * i / n;
    const double a = std::sin(3 * t), b = std::sin(2 * t + std::numbers::pi / 4);
    switch (c) {
        case PathCase::Big:
            return {static_cast<int>(std::lround(w * (0.825 + 0.125 * a))),
                    static_cast<int>(std::lround(h * (0.825 + 0.125 * b)))};
        case PathCase::Small: {
            const PathPoint anchor = pathAnchor(c, w, h);
            return {anchor.h + static_cast<int>(std::lround(50 + 10 * a)),
                    anchor.v + static_cast<int>(std::lround(50 + 10 * b))};
        }
        case PathCase::Far:
            break;
    }
    return {static_cast<int>(std::lround(30000 + 500 * a)),
            static_cast<int>(std::lround(30000 + 500 * b))};
}

}  // namespace bench
