// The pen pattern of the program's band: every other pixel, in a checkerboard.
#pragma once

#include "core/Pattern.h"

namespace support {

inline constexpr tb::Pattern kGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

}  // namespace support
