// Regions made and freed by the program, and a port's visible region.
#include "Toolbox.h"
#include "core/Port.h"
#include "core/Region.h"
#include "runtime/Context.h"

using tb::context;

RgnHandle NewRgn() {
    context().regionMade();
    return new tb::Region;
}

void DisposeRgn(RgnHandle rgn) {
    if (rgn == nullptr)
        return;
    context().regionFreed();
    delete rgn;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    if (port != nullptr && visRgn != nullptr)
        *visRgn = port->visibleRegion();
    return visRgn;
}
