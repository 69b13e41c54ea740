// What the program hands three of the toolbox's calls, seen on the way in. The tracker's test
// program is linked with NewRgn, DisposeRgn and QDFlushPortBuffer wrapped (the linker's --wrap,
// see CMakeLists.txt): each call the program makes is noted here, then goes on to the toolbox's
// own call unchanged. It is how a test sees an argument that leaves no trace on the screen,
// such as the region of a flush when only changed pixels are sent anyway. A wrapped name that
// no longer matches its call fails the link (the __real_ symbol is missing) or, if the program
// reaches the call another way, TrackerTest.TheCallSpySeesEveryCallItWraps.
#pragma once

#include <vector>

#include "calls/Toolbox.h"
#include "core/Region.h"

namespace spy {

struct Flush {
    CGrafPtr port;
    RgnHandle region;     // the handle passed, possibly nil
    tb::Region contents;  // what it held at the call; empty for nil
};

struct Calls {
    std::vector<RgnHandle> made;  // what NewRgn returned, in order
    std::vector<RgnHandle> disposed;
    std::vector<Flush> flushes;
};

// Everything noted since the last clear.
Calls& calls();
void clear();

}  // namespace spy
