#include "SdlHost.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tb {

namespace {

// How long an idle poll waits for input. Long enough that holding the mouse still costs almost
// nothing, short enough that the tracker's loop never notices.
constexpr Uint32 kIdleWaitMs = 10;
// How many failed waits in a row, kIdleWaitMs apart, mean the window system has gone.
constexpr int kFailedWaitsMeaningLost = 100;
// How often, and how far apart, the host tries to open the display before it gives up.
constexpr int kOpenAttempts = 5;
constexpr Uint32 kOpenRetryMs = 120;

// The one host's fault handler, for callbacks that carry no context: Xlib's I/O error handler
// and the signal handlers.
FatalHandler activeFatal = nullptr;
bool hostExists = false;

struct sigaction previousInterrupt;
struct sigaction previousTerminate;
XIOErrorHandler previousIoHandler = nullptr;
XErrorHandler previousErrorHandler = nullptr;

[[noreturn]] void endProcess(const char* message, int status) {
    if (activeFatal != nullptr)
        activeFatal(message, status);
    std::_Exit(status);
}

// Xlib calls this when the connection to the X server breaks, from inside whatever call
// noticed. Its default prints its own text and exits; here the program says it once, its way.
int onDisplayLost(Display* display) {
    static char line[256];
    std::snprintf(line, sizeof line, "lost the connection to the display %s",
                  display != nullptr ? XDisplayString(display) : "");
    endProcess(line, kDisplayLostStatus);
}

// Xlib calls this when the X server refuses a request. Its default prints several lines and
// ends the process for any refusal, even a harmless one: SDL may still wake up, through a
// message, a window that has just been destroyed. A window that has gone is no fault worth
// stopping for; anything else is said in one line, and the program goes on.
int onRequestRefused(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow)
        return 0;
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: the window system refused a request (%s, request %d)\n",
                 program_invocation_short_name, text, error->request_code);
    return 0;
}

// SDL would turn these signals into quit requests that the tracker never looks at; the
// program ends at once instead.
void onSignal(int signal) {
    endProcess(signal == SIGINT ? "interrupted" : "terminated", 128 + signal);
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

void restoreSignalHandlers() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

bool isWindowSystemDriver(std::string_view driver) {
    return driver == "x11" || driver == "wayland";
}

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The display the environment names, as the user would write it.
std::string displayName() {
    if (const char* x = variable("DISPLAY"))
        return std::string("\"") + x + "\"";
    if (const char* wayland = variable("WAYLAND_DISPLAY")) {
        return std::string("\"") + wayland + "\"";
    }
    return "";
}

// The window-system drivers worth trying: those whose display the environment names. Trying
// the others only makes their libraries complain.
const char* driversToTry() {
    const bool x = variable("DISPLAY") != nullptr;
    const bool wayland = variable("WAYLAND_DISPLAY") != nullptr;
    if (x && wayland)
        return "x11,wayland";
    return x ? "x11" : "wayland";
}

KeyCode keyFor(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        default:
            return KeyCode::Other;
    }
}

}  // namespace

SdlWindow::SdlWindow(SdlHost& host, const WindowRequest& request) : host_(&host) {
    const Box& f = request.frame;
    window_ = SDL_CreateWindow(request.title.c_str(), f.left, f.top, std::max(f.width(), 1),
                               std::max(f.height(), 1), SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
        host.fatal((std::string("cannot open a window: ") + SDL_GetError()).c_str(),
                   kNoDisplayStatus);
    }
    id_ = SDL_GetWindowID(window_);
    SDL_RaiseWindow(window_);
    // Without a window manager nobody gives the new window the keyboard, and SDL captures the
    // mouse only for the window that has it.
    SDL_SetWindowInputFocus(window_);
    host.windows_.push_back(this);
}

SdlWindow::~SdlWindow() {
    if (host_ != nullptr) {
        std::erase(host_->windows_, this);
        std::erase_if(host_->events_, [this](const InputEvent& e) { return e.window == this; });
    }
    close();
}

void SdlWindow::close() {
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    host_ = nullptr;
}

Box SdlWindow::frame() const {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (window_ != nullptr) {
        SDL_GetWindowPosition(window_, &left, &top);
        SDL_GetWindowSize(window_, &width, &height);
    }
    return {left, top, left + width, top + height};
}

void SdlWindow::present(const PixelBuffer& pixels, const std::vector<Box>& areas) {
    if (areas.empty() || window_ == nullptr)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        host_->fatal((std::string("cannot draw into the window: ") + SDL_GetError()).c_str(),
                     kDisplayLostStatus);
    }
    const Box limit = intersect(pixels.bounds(), Box::fromSize(surface->w, surface->h));
    const int bytesPerPixel = surface->format->BytesPerPixel;
    const int sourcePitch = pixels.width() * static_cast<int>(sizeof(Pixel));

    std::vector<SDL_Rect> rects;
    rects.reserve(areas.size());
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (const Box& area : areas) {
        const Box b = intersect(area, limit);
        if (b.empty())
            continue;
        // A plain copy of rows when the surface has our format, a conversion otherwise.
        Uint8* target =
            static_cast<Uint8*>(surface->pixels) + b.top * surface->pitch + b.left * bytesPerPixel;
        SDL_ConvertPixels(b.width(), b.height(), SDL_PIXELFORMAT_XRGB8888,
                          pixels.row(b.top) + b.left, sourcePitch, surface->format->format, target,
                          surface->pitch);
        rects.push_back({b.left, b.top, b.width(), b.height()});
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
}

void SdlWindow::repair() {
    if (window_ != nullptr && SDL_GetWindowSurface(window_) != nullptr) {
        SDL_UpdateWindowSurface(window_);
    }
}

SdlHost::SdlHost(FatalHandler onFatal) : onFatal_(onFatal) {
    if (hostExists)
        fatal("a second window host was made", EXIT_FAILURE);
    hostExists = true;
    activeFatal = onFatal_;
    if (variable("DISPLAY") == nullptr && variable("WAYLAND_DISPLAY") == nullptr) {
        fatal("cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set",
              kNoDisplayStatus);
    }
    // Only a window system will do: SDL would otherwise fall back to drivers that show
    // nothing and wait for input that never comes. The user's SDL_VIDEODRIVER still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driversToTry());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window system's own image updates send only the rectangles asked for; SDL's default
    // on X11 goes through a GL texture and presents the whole window every time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A press that gives the window focus is a press like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The host captures the mouse itself, exactly while the button is held.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Before SDL starts: its X11 driver keeps the handler it finds and puts it back while it
    // closes its connections at the end, when a refusal of a wake-up message sent to a window
    // just destroyed may still be on its way.
    previousErrorHandler = XSetErrorHandler(onRequestRefused);
    // A busy X server has been seen to refuse a connection now and then, so a refusal is
    // only taken as final after a few tries over half a second.
    for (int attempt = 1; SDL_Init(SDL_INIT_VIDEO) != 0; ++attempt) {
        if (attempt == kOpenAttempts) {
            fatal(("cannot open the display " + displayName() + ": " + SDL_GetError()).c_str(),
                  kNoDisplayStatus);
        }
        SDL_Delay(kOpenRetryMs);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || !isWindowSystemDriver(driver)) {
        const std::string message = "cannot open the display " + displayName() +
                                    ": no window system (video driver " +
                                    (driver != nullptr ? driver : "none") + ")";
        SDL_Quit();
        fatal(message.c_str(), kNoDisplayStatus);
    }
    if (std::string_view(driver) == "x11")
        previousIoHandler = XSetIOErrorHandler(onDisplayLost);
    installSignalHandlers();
}

SdlHost::~SdlHost() {
    while (!windows_.empty()) {
        SdlWindow* w = windows_.back();
        windows_.pop_back();
        w->close();
    }
    events_.clear();
    if (arrow_ != nullptr)
        SDL_FreeCursor(arrow_);
    SDL_Quit();
    XSetIOErrorHandler(previousIoHandler);
    XSetErrorHandler(previousErrorHandler);

    restoreSignalHandlers();
    activeFatal = nullptr;
    hostExists = false;
}

void SdlHost::fatal(const char* message, int status) const {
    endProcess(message, status);
}

std::unique_ptr<HostWindow> SdlHost::openWindow(const WindowRequest& request) {
    auto window = std::make_unique<SdlWindow>(*this, request);
    fresh_ = false;
    return window;
}

void SdlHost::showArrowCursor() {
    if (arrow_ == nullptr)
        arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrow_ != nullptr)
        SDL_SetCursor(arrow_);
    SDL_ShowCursor(SDL_ENABLE);
}

SdlWindow* SdlHost::windowWithId(unsigned id) const {
    for (SdlWindow* w : windows_) {
        if (w->id_ == id)
            return w;
    }
    return nullptr;
}

GlobalPoint SdlHost::toGlobal(const SdlWindow& window, int x, int y) const {
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window.window_, &left, &top);
    return {left + x, top + y};
}

void SdlHost::setButton(bool down) {
    if (down == down_)
        return;
    down_ = down;
    buttonChanged_ = true;
    // Following the pointer beyond the window needs the mouse captured while the button is
    // held; without it SDL keeps positions inside the window.
    SDL_CaptureMouse(down ? SDL_TRUE : SDL_FALSE);
}

bool SdlHost::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            const SdlWindow* w = windowWithId(event.motion.windowID);
            if (w == nullptr)
                return false;
            pointer_ = toGlobal(*w, event.motion.x, event.motion.y);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            SdlWindow* w = windowWithId(event.button.windowID);
            if (w == nullptr || event.button.button != SDL_BUTTON_LEFT)
                return false;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            pointer_ = toGlobal(*w, event.button.x, event.button.y);
            setButton(down);
            InputEvent e;
            e.kind = down ? InputEvent::Kind::Press : InputEvent::Kind::Release;
            e.where = pointer_;
            e.window = w;
            events_.push_back(e);
            return true;
        }
        case SDL_KEYDOWN: {
            if (event.key.repeat != 0)
                return false;
            InputEvent e;
            e.kind = InputEvent::Kind::Key;
            e.key = keyFor(event.key.keysym.sym);
            e.where = pointer_;
            e.window = windowWithId(event.key.windowID);
            if (e.window == nullptr && !windows_.empty())
                e.window = windows_.back();
            events_.push_back(e);
            return false;
        }
        case SDL_WINDOWEVENT: {
            SdlWindow* w = windowWithId(event.window.windowID);
            if (w == nullptr)
                return false;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                w->repair();
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                InputEvent e;
                e.kind = InputEvent::Kind::Close;
                e.where = pointer_;
                e.window = w;
                events_.push_back(e);
            }
            return false;
        }
        default:
            return false;
    }
}

void SdlHost::takeQueued() {
    SDL_Event batch[64];
    int count = 0;
    while ((count = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < count; ++i)
            inputChanged_ = take(batch[i]) || inputChanged_;
    }
}

void SdlHost::drain() {
    SDL_PumpEvents();
    takeQueued();
}

bool SdlHost::buttonDown() {
    drain();
    if (!inputChanged_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kIdleWaitMs) != 0) {
            take(event);
            takeQueued();
        }
    }
    inputChanged_ = false;
    fresh_ = true;
    if (buttonChanged_) {
        if (down_ != reported_) {
            reported_ = down_;
            buttonChanged_ = false;
        } else {
            // The button went and came back between two polls: this poll sees the state in
            // between, the next one the live state, at once.
            reported_ = !reported_;
            inputChanged_ = true;
        }
    }
    return reported_;
}

GlobalPoint SdlHost::pointer() {
    if (!fresh_)
        drain();
    fresh_ = false;
    return pointer_;
}

InputEvent SdlHost::nextEvent() {
    // A broken X connection ends the process from the I/O error handler. SDL's wait can also
    // come back empty-handed now and then; only a wait that keeps failing, for about a second,
    // is taken as the display gone.
    int failedWaits = 0;
    while (events_.empty()) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            if (++failedWaits >= kFailedWaitsMeaningLost) {
                fatal(
                    (std::string("lost the connection to the display: ") + SDL_GetError()).c_str(),
                    kDisplayLostStatus);
            }
            SDL_Delay(kIdleWaitMs);
            continue;
        }
        failedWaits = 0;
        take(event);
        takeQueued();
    }

    fresh_ = true;
    const InputEvent e = events_.front();
    events_.pop_front();
    return e;
}

}  // namespace tb
