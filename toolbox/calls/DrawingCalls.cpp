/*
 * Pen and shape calls go to the context's current port, and do nothing without one or when given a
 * null pointer. Flushing acts on the port passed in instead.
 */
#include <optional>

#include "Toolbox.h"
#include "core/Port.h"
#include "core/Region.h"
#include "runtime/Context.h"

using tb::context;

// A number that transferModeFromNumber does not know leaves the pen's mode as it was.
void PenMode(short mode) {
    tb::Port* port = context().currentPort();
    const std::optional<tb::TransferMode> known = tb::transferModeFromNumber(mode);
    if (port != nullptr && known)
        port->pen().mode = *known;
}

void PenPat(const Pattern* pat) {
    tb::Port* port = context().currentPort();
    if (port != nullptr && pat != nullptr)
        port->pen().pattern = *pat;
}

void FrameRect(const Rect* r) {
    tb::Port* port = context().currentPort();
    if (port != nullptr && r != nullptr)
        port->frameRect(*r);
}

void PaintArc(const Rect* r, short startAngle, short arcAngle) {
    tb::Port* port = context().currentPort();
    if (port != nullptr && r != nullptr)
        port->paintArc(*r, startAngle, arcAngle);
}

// A null region stands for the port's whole visible region.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    if (port == nullptr)
        return;
    port->flush(region != nullptr ? *region : port->visibleRegion());
}
