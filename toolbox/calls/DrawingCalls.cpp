#include "Toolbox.h"
#include "core/Port.h"
#include "core/Region.h"
#include "runtime/Context.h"

using tb::context;

void GetPort(GrafPtr* port) {
    if (port != nullptr)
        *port = context().currentPort;
}

void SetPort(GrafPtr port) {
    context().currentPort = port;
}

void InitCursor() {
    context().host().showArrowCursor();
}

void PenMode(short mode) {
    tb::Port* port = context().currentPort;
    tb::TransferMode known;
    if (port != nullptr && tb::transferModeFromNumber(mode, known))
        port->pen().mode = known;
}

void PenPat(const Pattern* pat) {
    tb::Port* port = context().currentPort;
    if (port != nullptr && pat != nullptr)
        port->pen().pattern = *pat;
}

void FrameRect(const Rect* r) {
    tb::Port* port = context().currentPort;
    if (port != nullptr && r != nullptr)
        port->frameRect(*r);
}

void PaintArc(const Rect* r, short startAngle, short arcAngle) {
    tb::Port* port = context().currentPort;
    if (port != nullptr && r != nullptr)
        port->paintArc(*r, startAngle, arcAngle);
}

RgnHandle NewRgn() {
    ++context().live.regions;
    return new tb::Region;
}

void DisposeRgn(RgnHandle rgn) {
    if (rgn == nullptr)
        return;
    --context().live.regions;
    delete rgn;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    if (port != nullptr && visRgn != nullptr)
        *visRgn = port->visibleRegion();
    return visRgn;
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    if (port == nullptr)
        return;
    port->flush(region != nullptr ? *region : port->visibleRegion());
}
