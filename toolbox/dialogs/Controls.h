// Plain drawing for the parts of a dialog: rounded boxes for buttons, thin frames, and the
// inversion that highlights a pressed button. All of it is spans painted through the port, so
// it is clipped like any drawing and the next flush shows it.
#pragma once

#include "core/Geometry.h"
#include "core/PixelBuffer.h"
#include "core/Port.h"

namespace tb {

// A box shrunk by `by` on every side.
Box inset(const Box& box, int by);

// Fills `box` with its corners rounded off by quarter circles of `radius`.
void fillRoundBox(Port& port, const Box& box, int radius, Pixel colour);
// Inverts the colour of every pixel of the rounded box; doing it twice restores the pixels.
void invertRoundBox(Port& port, const Box& box, int radius);
// A one-pixel outline just inside `box`.
void frameBox(Port& port, const Box& box, Pixel colour);

}  // namespace tb
