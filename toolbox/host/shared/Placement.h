// Where a window goes on a screen, along one axis, for the hosts that place their windows
// themselves.
#pragma once

#include <algorithm>

namespace tb {

// Where a window of `size` starts on a screen that starts at `screenStart` and is `screenSize`
// long: where it was asked for when it fits there whole; otherwise moved onto the screen, or,
// when it is larger than the screen, at the screen's start.
constexpr int placed(int at, int size, int screenStart, int screenSize) {
    const int last = std::max(screenStart, screenStart + screenSize - size);
    return std::clamp(at, screenStart, last);
}

}  // namespace tb
