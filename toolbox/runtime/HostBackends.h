// The hosts the toolbox can run on, as one table in the order they are tried, and how one of
// them is chosen: the one TOOLBOX_HOST names, or else the first that is available and opens.
// A backend is added as one entry of the table (HostBackends.cpp), with its folder under
// host/ and its library.
#pragma once

#include <memory>
#include <span>

#include "core/Result.h"
#include "host/FatalHandler.h"
#include "host/Host.h"

namespace tb {

struct HostBackend {
    // As TOOLBOX_HOST names it.
    const char* name;
    // Whether it is tried when TOOLBOX_HOST names none, as far as the environment tells
    // without opening anything (a display named, say); a backend that only runs when named
    // says no.
    bool (*available)();
    // What `available` looks for, for the line said when no backend is available (the
    // environment variable that names its display); none when it is nothing the user sets.
    const char* needs;
    // Opens it; fails with a line for the user when it cannot run here.
    Result<std::unique_ptr<Host>> (*open)(const FaultHandlers& faults);
};

// The backends built into this program, in the order they are tried.
std::span<const HostBackend> hostBackends();

// The backend `named` names when it is set and not empty, whether available or not (an
// unknown name fails, saying which names there are). Otherwise each available backend in
// order until one opens; when none does, the first one's failure, and when none is available,
// what they need.
Result<std::unique_ptr<Host>> openHost(std::span<const HostBackend> backends, const char* named,
                                       const FaultHandlers& faults);

}  // namespace tb
