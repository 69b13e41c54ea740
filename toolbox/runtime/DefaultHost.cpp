#include <cstdlib>

#include "Context.h"
#include "HostBackends.h"
#include "ProcessFaults.h"

namespace tb {

std::unique_ptr<Host> makeDefaultHost() {
    // Before the host opens anything, such as its connection to the display.
    prepareProcess();
    FaultHandlers faults;
    faults.onFatal = [](const char* message, int status) { endProcess(message, status); };
    faults.onWarning = [](const char* message) { tellUser(message); };
    Result<std::unique_ptr<Host>> host =
        openHost(hostBackends(), std::getenv("TOOLBOX_HOST"), faults);
    if (!host)
        endProcess(host.error().c_str(), EXIT_FAILURE);
    return std::move(*host);
}

}  // namespace tb
