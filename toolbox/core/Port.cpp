/*
 * Shapes reach the pixels by two paths: with an exclusive-or pen they gather in held_, otherwise
 * they are written at once through a target clipped to visible_. Both paths are given changed_ to
 * record what they touch, and flush takes the areas for the screen from it. The order matters:
 * held shapes are settled before other drawing, a change of the visible region or a flush.
 */
#include "Port.h"

#include <algorithm>

#include "Shapes.h"
#include "SpanTarget.h"

namespace tb {

namespace {

// The port's pixels: in the screen's own memory where it offers it, else the port's.
PixelBuffer pixelsFor(int width, int height, Screen* screen) {
    // The port only borrows this memory, so the screen must keep it as long as the port draws. A
    // null answer falls through to pixels the port owns.
    if (screen != nullptr && width > 0 && height > 0) {
        if (Pixel* memory = screen->drawingMemory(width, height))
            return PixelBuffer::over(memory, width, height);
    }
    return PixelBuffer(width, height);
}

}  // namespace

// visible_, held_ and changed_ take their size from pixels_, which therefore has to stay declared
// before them.
Port::Port(int width, int height, Screen* screen)
    : pixels_(pixelsFor(width, height, screen)),
      visible_(pixels_.bounds()),
      held_(pixels_.width(), pixels_.height()),
      changed_(pixels_.width(), pixels_.height()),
      screen_(screen) {}

void Port::setVisibleRegion(const Region& region) {
    // Held shapes were drawn against the region they were drawn in.
    settle();
    visible_ = region.intersected(bounds());
}

void Port::setGlobalOrigin(int left, int top) {
    globalLeft_ = left;
    globalTop_ = top;
}

void Port::settle() {
    if (!held_.empty())
        held_.apply(pixels_, visible_, changed_);
}

bool Port::holding() {
    // Leaves held shapes pending; callers settle before drawing at once.
    if (pen_.mode != TransferMode::Xor)
        return false;
    // Held shapes only cancel against shapes of the same pattern.
    if (!held_.empty() && (held_.pattern() != pen_.pattern || held_.full()))
        settle();
    // Has to follow settle(): apply() is passed no pattern, so older shapes depend on the one
    // still stored.
    held_.setPattern(pen_.pattern);
    return true;
}

void Port::frameRect(const Rect& rect) {
    if (holding()) {
        held_.holdFrame(Box::fromRect(rect));
        return;
    }
    settle();
    FillTarget target(bounds(), visible_, FillSpans(pixels_, pen_, changed_));
    scanFrame(Box::fromRect(rect), target);
}

void Port::paintArc(const Rect& rect, int startAngle, int arcAngle) {
    if (holding()) {
        held_.holdWedge(Box::fromRect(rect), startAngle, arcAngle);
        return;
    }
    settle();
    FillTarget target(bounds(), visible_, FillSpans(pixels_, pen_, changed_));
    // Another wedge in the same rectangle and reach reuses these rows.
    ovals_.prepare(Box::fromRect(rect), target.reach());
    scanWedge(ovals_, startAngle, arcAngle, target);
}

void Port::fillBox(const Box& box, Pixel colour) {
    paint(Paint{colour, false}, [&](PaintTarget& target) {
        const Box b = intersect(box, target.reach());
        for (int y = b.top; y < b.bottom; ++y)
            target.span(y, b.left, b.right);
    });
}

void Port::drawImage(const PixelBuffer& image, int left, int top) {
    settle();
    SpanTarget<CopySpans> target(bounds(), visible_,
                                 CopySpans(pixels_, image, left, top, changed_));
    const Box b =
        intersect(Box::ltrb(left, top, left + image.width(), top + image.height()), target.reach());
    for (int y = b.top; y < b.bottom; ++y)
        target.span(y, b.left, b.right);
}

void Port::flush(const Region& area) {
    settle();
    // Without a screen the changes are still taken, and send() then drops them.
    send(changed_.take(area.intersected(visible_),
                       screen_ != nullptr ? screen_->sendShape() : SendShape{}));
}

void Port::send(const std::vector<Box>& areas) {
    if (screen_ != nullptr)
        screen_->present(pixels_, areas);
}

}  // namespace tb
