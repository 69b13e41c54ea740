// A drawing surface: its own pixels, local coordinates, pen, visible region, and the screen its
// flushes go to. Local (0, 0) is the buffer's top-left pixel. The pixels lie in the screen's
// memory where the screen offers it (Screen::drawingMemory), and a flush then only names areas.
//
// Exclusive-or drawing is held back (see XorLayer) and settled whenever the pixels are needed:
// when they are read, flushed, or drawn on in another way. What reaches the screen is exactly
// what drawing each shape at once would give.
#pragma once

#include "ChangedArea.h"
#include "Geometry.h"
#include "LiveCount.h"
#include "Pattern.h"
#include "PixelBuffer.h"
#include "Region.h"
#include "Screen.h"
#include "Shapes.h"
#include "SpanTarget.h"
#include "XorLayer.h"

namespace tb {

class Port : public Counted<Port> {
  public:
    Port(int width, int height, Screen* screen = nullptr);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    const PixelBuffer& pixels() {
        settle();
        return pixels_;
    }
    Box bounds() const { return pixels_.bounds(); }

    Pen& pen() { return pen_; }
    const Pen& pen() const { return pen_; }

    // What drawing may touch and what flushes show; always inside the bounds.
    const Region& visibleRegion() const { return visible_; }
    void setVisibleRegion(const Region& region);

    // Where local (0, 0) lies in the screen's global coordinates.
    int globalLeft() const { return globalLeft_; }
    int globalTop() const { return globalTop_; }
    void setGlobalOrigin(int left, int top);

    Screen* screen() const { return screen_; }

    // Drawing with the pen, clipped to the visible region.
    void frameRect(const Rect& rect);
    void paintArc(const Rect& rect, int startAngle, int arcAngle);

    // Drawing for controls and text, through the same clip: `emit(target)` gives its spans
    // to target.span(y, x0, x1), painted or inverted as `paint` says.
    template <class Emit>
    void paint(const Paint& paint, Emit&& emit) {
        settle();
        PaintTarget target(bounds(), visible_, PaintSpans(pixels_, paint, changed_));
        emit(target);
    }
    void fillBox(const Box& box, Pixel colour);
    // Copies `image` with its top-left pixel at (left, top), as far as it is visible.
    void drawImage(const PixelBuffer& image, int left, int top);

    // Sends what changed since the last flush, within `area` (local coordinates), to the screen.
    void flush(const Region& area);
    // What changed since the last flush, exactly (see ChangedArea).
    Region changed() {
        settle();
        return changed_.region();
    }

  private:
    void settle();
    // Whether the pen's shapes are held back (exclusive-or) rather than drawn at once.
    bool holding();
    void send(const std::vector<Box>& areas);

    PixelBuffer pixels_;
    Pen pen_;
    Region visible_;
    XorLayer held_;
    OvalSpans ovals_;  // the last rectangle's oval, shared by its wedges drawn at once
    ChangedArea changed_;
    Screen* screen_;
    int globalLeft_ = 0;
    int globalTop_ = 0;
};

}  // namespace tb
