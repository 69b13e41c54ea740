// The cursor.
#include "Toolbox.h"
#include "runtime/Context.h"

using tb::context;

// The arrow comes from the context's host, whatever port is current.
void InitCursor() {
    context().host().showArrowCursor();
}
