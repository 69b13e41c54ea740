#include <cstdlib>
#include <string_view>

#include "Context.h"
#include "ProcessFaults.h"
#include "host/HeadlessHost.h"
#ifdef __EMSCRIPTEN__
#include "host/BrowserHost.h"
#else
#include "host/SdlHost.h"
#endif

namespace tb {

std::unique_ptr<Host> makeDefaultHost() {
    // Before the host opens anything, such as its connection to the display.
    prepareProcess();
    const char* choice = std::getenv("TOOLBOX_HOST");
    if (choice != nullptr && std::string_view(choice) == "headless") {
        return std::make_unique<HeadlessHost>();
    }
#ifdef __EMSCRIPTEN__
    return std::make_unique<BrowserHost>();
#else
    return std::make_unique<SdlHost>(
        [](const char* message, int status) { endProcess(message, status); },
        [](const char* message) { tellUser(message); });
#endif
}

}  // namespace tb
