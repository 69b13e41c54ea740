#include "SdlHost.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/shared/DisplayScale.h"
#include "host/wayland/WaylandSurface.h"
#include "host/x11/X11Display.h"
#include "host/x11/X11Surface.h"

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

// Only one window host may exist at a time: SDL and Xlib keep their state per process.
bool hostExists = false;

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

// The environment variable that names a display of `system`, and SDL's name for its driver.
const char* displayVariable(SdlHost::System system) {
    return system == SdlHost::System::X11 ? "DISPLAY" : "WAYLAND_DISPLAY";
}

const char* driverName(SdlHost::System system) {
    return system == SdlHost::System::X11 ? "x11" : "wayland";
}

// The display the environment names, as the user would write it.
std::string displayName(SdlHost::System system) {
    const char* name = variable(displayVariable(system));
    return name != nullptr ? quoted(name) : "";
}

// Whether a Wayland display can be reached at all: a socket name other than a full path is
// looked for in XDG_RUNTIME_DIR, and without it the library only prints complaints.
bool waylandReachable() {
    const char* wayland = variable("WAYLAND_DISPLAY");
    return wayland != nullptr && (wayland[0] == '/' || variable("XDG_RUNTIME_DIR") != nullptr);
}

// Whether the user's SDL_VIDEODRIVER, a list of driver names, lets SDL use `driver`; any
// driver when it is not set.
bool driverAllowed(std::string_view driver) {
    const char* list = variable("SDL_VIDEODRIVER");
    if (list == nullptr)
        return true;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name.size() == driver.size() && std::equal(name.begin(), name.end(), driver.begin(),
                                                       [](unsigned char a, unsigned char b) {
                                                           return std::tolower(a) ==
                                                                  std::tolower(b);
                                                       })) {
            return true;
        }
        rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
    }
    return false;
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

int floorDiv(int n, int d) {
    const int q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// Where a window of `size` lies on `screen`: where it was asked for when it fits there whole;
// otherwise moved onto the screen, or, when it is larger than the screen, with its top-left
// corner on the screen's.
int placed(int at, int size, int screenStart, int screenSize) {
    const int last = std::max(screenStart, screenStart + screenSize - size);
    return std::clamp(at, screenStart, last);
}

// The Wayland outputs' scale, as SDL sees it for a window that asks for every device pixel.
int waylandOutputScale() {
    SDL_Window* probe =
        SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (probe == nullptr)
        return 0;
    int units = 0, unitsHigh = 0, pixels = 0, pixelsHigh = 0;
    SDL_GetWindowSize(probe, &units, &unitsHigh);
    SDL_GetWindowSizeInPixels(probe, &pixels, &pixelsHigh);
    SDL_DestroyWindow(probe);
    return units > 0 ? std::max(pixels / units, 1) : 0;
}

}  // namespace

SdlWindow::SdlWindow(SdlHost& host, const WindowRequest& request)
    : host_(&host),
      width_(std::max(request.frame.width(), 1)),
      height_(std::max(request.frame.height(), 1)),
      requested_(Box::xywh(request.frame.left, request.frame.top, width_, height_)) {
    const int k = host.scale_;
    const int d = host.deviceScale_;
    int left = request.frame.left * k / d;
    int top = request.frame.top * k / d;
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(0, &screen) == 0 && host.system_ == SdlHost::System::X11) {
        left = placed(left, unitsWide(), screen.x, screen.w);
        top = placed(top, unitsHigh(), screen.y, screen.h);
    }
    // On Wayland the window asks for every device pixel, so that a scaled output shows the
    // blocks as they are drawn instead of enlarging the window's pixels itself. On X11 it is
    // shown once it has asked the window manager to keep its content in place.
    const bool x11 = host.system_ == SdlHost::System::X11;
    const Uint32 flags = x11 ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(request.title.c_str(), left, top, unitsWide(), unitsHigh(), flags);
    if (window_ == nullptr) {
        host.fatal((std::string("cannot open a window: ") + SDL_GetError()).c_str(),
                   kNoDisplayStatus);
    }
    id_ = SDL_GetWindowID(window_);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_FALSE) {
        host.fatal((std::string("cannot reach the window: ") + SDL_GetError()).c_str(),
                   kNoDisplayStatus);
    }
    // The template says where the content lies on the screen, not the frame.
    if (x11) {
        x11::keepContentInPlace(info.info.x11.display, info.info.x11.window);
        SDL_ShowWindow(window_);
    }
    Result<std::unique_ptr<NativeSurface>> surface =
        host.system_ == SdlHost::System::X11
            ? makeX11Surface(info.info.x11.display, info.info.x11.window, width_, height_, k)
            : makeWaylandSurface(info.info.wl.display, info.info.wl.surface, width_, height_, k, d,
                                 host.onFatal_);
    if (!surface)
        host.fatal(("cannot draw into the window: " + surface.error()).c_str(), kNoDisplayStatus);
    surface_ = std::move(*surface);
    if (host.system_ == SdlHost::System::X11)
        native_ = info.info.x11.window;
    // Without a window manager nobody raises the new window or gives it the keyboard. A
    // Wayland compositor does both for a new window itself; asking it to (which SDL does with
    // an activation token that arrives later) makes sway 1.7 crash when the window is gone by
    // then.
    if (host.system_ == SdlHost::System::X11) {
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
    }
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
    surface_.reset();
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    host_ = nullptr;
}

Box SdlWindow::frame() const {
    // A Wayland client is never told where its window lies: it stays where it was asked for.
    if (host_ != nullptr && host_->system_ == SdlHost::System::Wayland)
        return requested_;
    int left = 0;
    int top = 0;
    if (window_ != nullptr)
        SDL_GetWindowPosition(window_, &left, &top);
    const int k = host_ != nullptr ? host_->scale_ : 1;
    const int d = host_ != nullptr ? host_->deviceScale_ : 1;
    const int l = floorDiv(left * d, k);
    const int t = floorDiv(top * d, k);
    return tb::Box::ltrb(l, t, l + width_, t + height_);
}

int SdlWindow::unitsWide() const {
    return (width_ * host_->scale_ + host_->deviceScale_ - 1) / host_->deviceScale_;
}

int SdlWindow::unitsHigh() const {
    return (height_ * host_->scale_ + host_->deviceScale_ - 1) / host_->deviceScale_;
}

GlobalPoint SdlWindow::toGlobal(int x, int y) const {
    const int k = host_->scale_;
    const int d = host_->deviceScale_;
    const Box f = frame();
    return {f.left + floorDiv(x * d, k), f.top + floorDiv(y * d, k)};
}

void SdlWindow::present(const PixelBuffer& pixels, const std::vector<Box>& areas) {
    if (surface_)
        surface_->present(pixels, areas);
}

SendShape SdlWindow::sendShape() const {
    return surface_ ? surface_->sendShape() : SendShape{};
}

void SdlWindow::repair(const Box& deviceArea) {
    if (surface_)
        surface_->repair(deviceArea);
}

void SdlWindow::keepSize() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w == unitsWide() && h == unitsHigh())
        return;
    SDL_SetWindowSize(window_, unitsWide(), unitsHigh());
    // Whatever the window system kept of the window's contents, it is shown again.
    repairAll();
}

void SdlWindow::repairAll() {
    repair(Box::fromSize(unitsWide() * host_->deviceScale_, unitsHigh() * host_->deviceScale_));
}

Result<std::unique_ptr<Host>> SdlHost::open(System system, const FaultHandlers& faults) {
    if (hostExists)
        endWith(faults.onFatal, "a second window host was made", EXIT_FAILURE);
    std::unique_ptr<SdlHost> host(new SdlHost(system, faults.onFatal));
    if (Result<void> started = host->start(faults.onWarning); !started)
        return Failure{started.error()};
    return std::unique_ptr<Host>(std::move(host));
}

SdlHost::SdlHost(System system, FatalHandler onFatal) : onFatal_(onFatal), system_(system) {
    hostExists = true;
}

Result<void> SdlHost::start(WarningHandler onWarning) {
    const std::string display = displayName(system_);
    if (display.empty())
        return Failure{std::string("cannot open the display: ") + displayVariable(system_) +
                       " is not set"};
    if (system_ == System::Wayland && !waylandReachable())
        return Failure{"cannot open the display " + display + ": XDG_RUNTIME_DIR is not set"};
    // Only a window system will do: SDL would otherwise fall back to drivers that show
    // nothing and wait for input that never comes. A user's SDL_VIDEODRIVER that leaves this
    // window system out is taken as the user's choice against it.
    if (!driverAllowed(driverName(system_))) {
        return Failure{"cannot open the display " + display + ": no window system (video driver " +
                       variable("SDL_VIDEODRIVER") + ")"};
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driverName(system_), SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A press that gives the window focus is a press like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's own capture grabs the pointer and lets it go again as the pointer crosses the
    // window's edge, which ends the window system's own hold on the pointer while a button is
    // down; that hold is all a drag needs.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // A window closed is a close request for the dialog to answer, not the end of the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Through XRandR SDL lists the outputs of every X screen, each screen's from (0, 0), and
    // opens a window on the first output that holds its position: always on screen 0. Without
    // it SDL's one display is the screen the display name names, whose bounds place the window.
    if (x11::screenNamed(variable("DISPLAY")) != 0)
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    // Before SDL starts: its X11 driver keeps the handler it finds and puts it back while it
    // closes its connections at the end, when a refusal of a wake-up message sent to a window
    // just destroyed may still be on its way.
    x11::installErrorHandlers(onFatal_, onWarning);
    // A busy X server has been seen to refuse a connection now and then, so a refusal is
    // only taken as final after a few tries over half a second.
    for (int attempt = 1; SDL_Init(SDL_INIT_VIDEO) != 0; ++attempt) {
        if (attempt == kOpenAttempts)
            return Failure{"cannot open the display " + display + ": " + SDL_GetError()};
        SDL_Delay(kOpenRetryMs);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != driverName(system_)) {
        return Failure{"cannot open the display " + display + ": no window system (video driver " +
                       (driver != nullptr ? driver : "none") + ")"};
    }

    ScaleHints hints;
    hints.toolboxScale = std::getenv("TOOLBOX_SCALE");
    hints.gdkScale = std::getenv("GDK_SCALE");
    std::optional<std::string> dpi;
    if (system_ == System::X11) {
        x11::installLostDisplayHandler();
        // The X events the host reads itself come through SDL as system events.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // The display connection is SDL's; any window's information names it.
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        if (probe != nullptr && SDL_GetWindowWMInfo(probe, &info) == SDL_TRUE)
            x11Display_ = info.info.x11.display;
        if (probe != nullptr)
            SDL_DestroyWindow(probe);
        if (x11Display_ != nullptr)
            dpi = x11::xftDpi(x11Display_);
        hints.xftDpi = dpi ? dpi->c_str() : nullptr;
    } else {
        deviceScale_ = waylandOutputScale();
        hints.outputScale = deviceScale_;
        deviceScale_ = std::max(deviceScale_, 1);
    }
    const Result<int> scale = chooseScale(hints);
    if (!scale)
        return Failure{scale.error()};
    scale_ = *scale;
    return {};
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
    x11::restoreErrorHandlers();
    hostExists = false;
}

void SdlHost::fatal(const char* message, int status) const {
    endWith(onFatal_, message, status);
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

SdlWindow* SdlHost::windowWithNative(unsigned long native) const {
    for (SdlWindow* w : windows_) {
        if (w->native_ == native)
            return w;
    }
    return nullptr;
}

void SdlHost::queue(InputEvent::Kind kind, SdlWindow* window) {
    InputEvent e;
    e.kind = kind;
    e.where = pointer_;
    e.window = window;
    events_.push_back(e);
}

bool SdlHost::takeNative(const SDL_Event& event) {
    const x11::NativeEvent e = x11::decode(event);
    SdlWindow* w = windowWithNative(e.window);
    switch (e.kind) {
        case x11::NativeEvent::Kind::Press:
        case x11::NativeEvent::Kind::Release: {
            if (w == nullptr)
                return false;
            const bool down = e.kind == x11::NativeEvent::Kind::Press;
            pointer_ = w->toGlobal(e.x, e.y);
            button_.set(down);
            queue(down ? InputEvent::Kind::Press : InputEvent::Kind::Release, w);
            return true;
        }
        case x11::NativeEvent::Kind::Exposed:
            if (w != nullptr)
                w->repair(tb::Box::ltrb(e.x, e.y, e.x + e.width, e.y + e.height));
            return false;
        case x11::NativeEvent::Kind::Destroyed:
            if (w != nullptr)
                fatal("lost its window: another program destroyed it", kDisplayLostStatus);
            return false;
        case x11::NativeEvent::Kind::Mapped:
            // Shown again after being hidden: without a window manager the keyboard went
            // elsewhere when the window went.
            if (w != nullptr)
                x11::takeKeyboard(x11Display_, w->native_);
            return false;
        case x11::NativeEvent::Kind::PointerActivity:
            return true;
        case x11::NativeEvent::Kind::Nothing:
            return false;
    }
    return false;
}

bool SdlHost::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_SYSWMEVENT:
            return system_ == System::X11 && takeNative(event);
        case SDL_MOUSEMOTION: {
            // On X11 the pointer is asked of the server; the events only wake the host.
            const SdlWindow* w = windowWithId(event.motion.windowID);
            if (system_ == System::X11 || w == nullptr)
                return system_ == System::X11;
            pointer_ = w->toGlobal(event.motion.x, event.motion.y);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (system_ == System::X11 || event.button.button != SDL_BUTTON_LEFT)
                return false;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            SdlWindow* w = windowWithId(event.button.windowID);
            if (w == nullptr && !windows_.empty())
                w = windows_.back();
            if (w != nullptr)
                pointer_ = w->toGlobal(event.button.x, event.button.y);
            button_.set(down);
            if (w != nullptr)
                queue(down ? InputEvent::Kind::Press : InputEvent::Kind::Release, w);
            return true;
        }
        case SDL_KEYDOWN: {
            if (event.key.repeat != 0)
                return false;
            SdlWindow* w = windowWithId(event.key.windowID);
            if (w == nullptr && !windows_.empty())
                w = windows_.back();
            queue(InputEvent::Kind::Key, w);
            events_.back().key = keyFor(event.key.keysym.sym);
            return false;
        }
        case SDL_WINDOWEVENT: {
            SdlWindow* w = windowWithId(event.window.windowID);
            if (w == nullptr)
                return false;
            if (w->surface_)
                w->surface_->windowChanged();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    // X11 says which part it lost, through its own expose events.
                    if (system_ != System::X11)
                        w->repairAll();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    w->keepSize();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    queue(InputEvent::Kind::Close, w);
                    break;
                default:
                    break;
            }
            return false;
        }
        case SDL_QUIT:
            // Only a window system that has gone away says this: a closed window does not
            // (see SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE), and signals are the process's own.
            fatal(("lost the connection to the display " + displayName(system_)).c_str(),
                  kDisplayLostStatus);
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

bool SdlHost::askPointer() {
    if (system_ != System::X11 || windows_.empty())
        return false;
    SdlWindow* w = windows_.back();
    const std::optional<x11::PointerState> state = x11::queryPointer(x11Display_, w->native_);
    if (!state)
        return false;
    const GlobalPoint at = w->toGlobal(state->x, state->y);
    const bool changed = at != pointer_ || state->down != button_.live();
    pointer_ = at;
    button_.set(state->down);
    return changed;
}

void SdlHost::pollButton() {
    drain();
    inputChanged_ = askPointer() || inputChanged_;
    if (!inputChanged_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kIdleWaitMs) != 0) {
            take(event);
            takeQueued();
        }
        askPointer();
    }
    fresh_ = true;
    // A change still to be seen is seen by the next poll at once.
    inputChanged_ = button_.poll();
}

void SdlHost::takeInput() {
    if (!fresh_) {
        drain();
        askPointer();
    }
    fresh_ = false;
}

InputEvent SdlHost::nextEvent() {
    // A broken X connection ends the process from the I/O error handler, a Wayland one with a
    // quit event. SDL's wait can also come back empty-handed now and then; only a wait that
    // keeps failing, for about a second, is taken as the display gone.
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

    fresh_ = false;
    const InputEvent e = events_.front();
    events_.pop_front();
    return e;
}

}  // namespace tb
