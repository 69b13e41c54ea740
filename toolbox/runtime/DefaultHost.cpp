#include <cstdlib>
#include <string_view>

#include "Context.h"
#include "host/HeadlessHost.h"

namespace tb {

std::unique_ptr<Host> makeDefaultHost() {
    // Until the window host exists every run is headless.
    return std::make_unique<HeadlessHost>();
}

}  // namespace tb
