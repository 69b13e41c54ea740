// A drawing surface: its own pixels, local coordinates, pen, visible region, and the screen its
// flushes go to. Local (0, 0) is the buffer's top-left pixel.
#pragma once

#include "Geometry.h"
#include "Pattern.h"
#include "PixelBuffer.h"
#include "Region.h"
#include "Screen.h"

namespace tb {

class Port {
  public:
    Port(int width, int height, Screen* screen = nullptr);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    const PixelBuffer& pixels() const { return pixels_; }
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

    // Plain fills and direct pixel access for the parts of the toolbox that draw controls and
    // text; whoever writes pixels reports the area with markChanged.
    void fillBox(const Box& box, Pixel colour);
    PixelBuffer& pixelsForWriting() { return pixels_; }
    void markChanged(const Box& box);

    // Sends what changed since the last flush, within `area` (local coordinates), to the screen.
    void flush(const Region& area);
    // Sends all of `area`, changed or not (a window system asking for its contents again).
    void repaint(const Region& area);
    const Region& changed() const { return changed_; }

  private:
    void send(const Region& area);

    PixelBuffer pixels_;
    Pen pen_;
    Region visible_;
    Region changed_;
    Screen* screen_;
    int globalLeft_ = 0;
    int globalTop_ = 0;
};

}  // namespace tb
