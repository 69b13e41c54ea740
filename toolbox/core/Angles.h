// Directions for whole degrees from a fixed integer table, so that every machine and compiler
// draws the same pixels. Angles run clockwise from 12 o'clock.
#pragma once

#include <cstdint>

namespace tb {

// sin and cos of a whole-degree angle, scaled by kAngleScale and rounded.
struct Direction {
    std::int64_t sin = 0;
    std::int64_t cos = 0;
};

inline constexpr std::int64_t kAngleScale = std::int64_t{1} << 20;

// Any angle; it is taken modulo 360. Opposite angles give exactly opposite directions.
Direction directionOf(int degrees);

// `degrees` modulo 360, in [0, 360).
inline int normalizedDegrees(int degrees) {
    const int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

}  // namespace tb
