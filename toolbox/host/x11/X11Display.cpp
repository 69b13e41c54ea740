#include "X11Display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tb::x11 {

namespace {

FatalHandler fatal = nullptr;
WarningHandler warn = nullptr;
XIOErrorHandler previousIoHandler = nullptr;
XErrorHandler previousErrorHandler = nullptr;

// Xlib calls this when the connection to the X server breaks, from inside whatever call
// noticed. Its default prints its own text and exits; here the program says it once, its way.
int onDisplayLost(Display* display) {
    static char line[256];
    std::snprintf(line, sizeof line, "lost the connection to the display %s",
                  display != nullptr ? XDisplayString(display) : "");
    endWith(fatal, line, kDisplayLostStatus);
}

// Xlib calls this when the X server refuses a request. Its default prints several lines and
// ends the process for any refusal, even a harmless one: SDL may still wake up, through a
// message, a window that has just been destroyed. A window that has gone is no fault worth
// stopping for (the host notices its own window going from the events); anything else is said
// in one line, and the program goes on.
int onRequestRefused(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow)
        return 0;
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    char line[256];
    std::snprintf(line, sizeof line, "the window system refused a request (%s, request %d)", text,
                  error->request_code);
    if (warn != nullptr)
        warn(line);
    return 0;
}

}  // namespace

void installErrorHandlers(FatalHandler onFatal, WarningHandler onWarning) {
    fatal = onFatal;
    warn = onWarning;
    previousErrorHandler = XSetErrorHandler(onRequestRefused);
}

void installLostDisplayHandler() {
    previousIoHandler = XSetIOErrorHandler(onDisplayLost);
}

void restoreErrorHandlers() {
    XSetIOErrorHandler(previousIoHandler);
    XSetErrorHandler(previousErrorHandler);
    previousIoHandler = nullptr;
    previousErrorHandler = nullptr;
    fatal = nullptr;
    warn = nullptr;
}

NativeEvent decode(const SDL_Event& event) {
    NativeEvent out;
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return out;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    out.window = x.xany.window;
    switch (x.type) {
        case ButtonPress:
        case ButtonRelease:
            if (x.xbutton.button != Button1)
                break;
            out.kind =
                x.type == ButtonPress ? NativeEvent::Kind::Press : NativeEvent::Kind::Release;
            out.x = x.xbutton.x;
            out.y = x.xbutton.y;
            break;
        case Expose:
            out.kind = NativeEvent::Kind::Exposed;
            out.x = x.xexpose.x;
            out.y = x.xexpose.y;
            out.width = x.xexpose.width;
            out.height = x.xexpose.height;
            break;
        case DestroyNotify:
            out.kind = NativeEvent::Kind::Destroyed;
            out.window = x.xdestroywindow.window;
            break;
        case MapNotify:
            out.kind = NativeEvent::Kind::Mapped;
            out.window = x.xmap.window;
            break;
        case MotionNotify:
        case GenericEvent:  // the server's raw pointer events, which come whatever the grab
            out.kind = NativeEvent::Kind::PointerActivity;
            break;
        default:
            break;
    }
    return out;
}

std::optional<PointerState> queryPointer(void* display, unsigned long window) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // With the pointer on another screen XQueryPointer returns False and gives (0, 0) for the
    // position in the window, which is no place of the pointer's; the button's state holds
    // either way.
    const bool sameScreen = XQueryPointer(static_cast<Display*>(display), window, &root, &child,
                                          &rootX, &rootY, &x, &y, &mask) != False;
    return PointerState{x, y, (mask & Button1Mask) != 0, sameScreen};
}

void keepContentInPlace(void* display, unsigned long window) {
    Display* d = static_cast<Display*>(display);
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long given = 0;
    if (XGetWMNormalHints(d, window, hints, &given) == 0)
        hints->flags = 0;
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(d, window, hints);
    XFree(hints);
}

void takeKeyboard(void* display, unsigned long window) {
    XSetInputFocus(static_cast<Display*>(display), window, RevertToParent, CurrentTime);
}

int screenNamed(const char* displayName) {
    if (displayName == nullptr)
        return 0;
    const char* number = std::strrchr(displayName, ':');
    const char* dot = number != nullptr ? std::strchr(number, '.') : nullptr;
    return dot != nullptr ? std::atoi(dot + 1) : 0;
}

std::optional<std::string> xftDpi(void* display) {
    const char* resources = XResourceManagerString(static_cast<Display*>(display));
    if (resources == nullptr)
        return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr)
        return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<std::string> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
        dpi = std::string(value.addr, value.size > 0 ? value.size - 1 : 0);
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace tb::x11
