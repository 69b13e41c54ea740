// Ports: which one is current.
#include "Toolbox.h"
#include "dialogs/Window.h"
#include "runtime/Context.h"

using tb::context;

void GetPort(GrafPtr* port) {
    if (port != nullptr)
        *port = context().currentPort();
}

void SetPort(GrafPtr port) {
    context().setCurrentPort(port);
}

void SetPortWindowPort(WindowPtr window) {
    if (window == nullptr)
        return;
    // The window system may have moved the window since the port was last made current.
    window->followHost();
    context().setCurrentPort(&window->port());
}
