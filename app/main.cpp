// Start-up: the arrow cursor, the one dialog in front of all windows, its loop, and the exit.
#include "Elastrack.h"

int main() {
    DialogPtr theDialog = nil;

    InitCursor();
    theDialog = GetNewDialog(1234, nil, reinterpret_cast<WindowPtr>(-1L));
    if (theDialog != nil)
        HandleDLOG(theDialog);
    ExitToShell();
}
