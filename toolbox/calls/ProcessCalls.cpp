#include <cstdlib>

#include "Toolbox.h"
#include "runtime/Context.h"

void ExitToShell() {
    tb::Context& c = tb::context();
    const int status = c.failed ? EXIT_FAILURE : EXIT_SUCCESS;
    c.exit(status);
    // An exit handler that returns breaks its promise; end the process all the same.
    std::_Exit(status);
}
