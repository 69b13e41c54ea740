#include "CallSpy.h"

namespace spy {

Calls& calls() {
    static Calls noted;
    return noted;
}

void clear() {
    calls() = Calls{};
}

}  // namespace spy

// The linker sends the program's calls to __wrap_<symbol>, and __real_<symbol> to the toolbox's
// definition; the symbols are the calls' mangled names.
extern "C" {

RgnHandle __real__Z6NewRgnv();
void __real__Z10DisposeRgnPN2tb6RegionE(RgnHandle rgn);
void __real__Z17QDFlushPortBufferPN2tb4PortEPNS_6RegionE(CGrafPtr port, RgnHandle region);

RgnHandle __wrap__Z6NewRgnv() {
    RgnHandle made = __real__Z6NewRgnv();
    spy::calls().made.push_back(made);
    return made;
}

void __wrap__Z10DisposeRgnPN2tb6RegionE(RgnHandle rgn) {
    spy::calls().disposed.push_back(rgn);
    __real__Z10DisposeRgnPN2tb6RegionE(rgn);
}

void __wrap__Z17QDFlushPortBufferPN2tb4PortEPNS_6RegionE(CGrafPtr port, RgnHandle region) {
    spy::calls().flushes.push_back({port, region, region != nil ? *region : tb::Region()});
    __real__Z17QDFlushPortBufferPN2tb4PortEPNS_6RegionE(port, region);
}

}  // extern "C"
