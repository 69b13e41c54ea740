// Where a port's pixels become visible. The core only asks a screen to show parts of a buffer;
// what a screen is (a window, an image in memory) is the host's business.
#pragma once

#include <vector>

#include "ChangedArea.h"
#include "Geometry.h"
#include "PixelBuffer.h"

namespace tb {

class Screen {
  public:
    virtual ~Screen() = default;
    // Shows the pixels of `areas` (disjoint, inside the buffer, in its coordinates). Called once
    // per flush, with no areas when nothing changed.
    virtual void present(const PixelBuffer& pixels, const std::vector<Box>& areas) = 0;

    // How the screen takes the areas of a flush fastest.
    virtual SendShape sendShape() const { return {}; }
};

}  // namespace tb
