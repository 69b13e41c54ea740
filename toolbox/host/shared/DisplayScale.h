// How many device pixels show one toolbox pixel: each toolbox pixel is shown as a k x k block
// and pointer positions are divided by k, so the toolbox's own pixels never change.
#pragma once

#include <optional>
#include <string>

#include "core/Result.h"

namespace tb {

inline constexpr int kMaxDisplayScale = 8;

// What the environment and the desktop say about the scale, each absent when they say nothing.
struct ScaleHints {
    const char* toolboxScale = nullptr;  // TOOLBOX_SCALE, the user's own choice
    int outputScale = 0;                 // the Wayland output's scale, 0 when unknown
    const char* xftDpi = nullptr;        // Xft.dpi from the X resource database
    const char* gdkScale = nullptr;      // GDK_SCALE
};

// The first hint that gives a scale, in the order of ScaleHints' fields; 1 when none does.
// Xft.dpi counts in multiples of 96, rounded; desktop hints are kept to 1..8. A line for the
// user when TOOLBOX_SCALE is not a whole number from 1 to 8.
Result<int> chooseScale(const ScaleHints& hints);

}  // namespace tb
