/*
 * Ends the program through the context, with a failure status once it is marked failed.
 */
#include <cstdlib>

#include "Toolbox.h"
#include "runtime/Context.h"

void ExitToShell() {
    tb::Context& c = tb::context();
    c.exit(c.failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}
