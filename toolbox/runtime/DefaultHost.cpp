#include <cstdlib>
#include <string_view>

#include "Context.h"
#include "host/HeadlessHost.h"

namespace tb {

std::unique_ptr<Host> makeDefaultHost() {
    // TOOLBOX_HOST=headless asks for the headless host whatever display there is.
    const char* chosen = std::getenv("TOOLBOX_HOST");
    if (chosen != nullptr && std::string_view(chosen) == "headless") {
        return std::make_unique<HeadlessHost>();
    }
    // Until the window host exists every run is headless.
    return std::make_unique<HeadlessHost>();
}

}  // namespace tb
