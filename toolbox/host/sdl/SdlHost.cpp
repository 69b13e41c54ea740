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

namespace tb {

namespace {

// How long an idle poll waits for input. Long enough that holding the mouse still costs almost
// nothing, short enough that the tracker's loop never notices.
constexpr Uint32 kIdleWaitMs = 10;
// How long a wait for input lasts at most while a window has a frame waiting for the window
// system to be ready: a small part of a frame at 60 a second.
constexpr Uint32 kFrameWaitMs = 2;
// How many failed waits in a row, kIdleWaitMs apart, mean the window system has gone.
constexpr int kFailedWaitsMeaningLost = 100;
// How often, and how far apart, the host tries to open the display before it gives up.
constexpr int kOpenAttempts = 5;
constexpr Uint32 kOpenRetryMs = 120;

// Only one window host may be alive at a time: SDL and the window systems' libraries keep their
// state per process.
bool hostAlive = false;

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

// The display the environment names in variable `name`, as the user would write it.
std::string displayName(const char* name) {
    const char* display = variable(name);
    return display != nullptr ? quoted(display) : "";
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

}  // namespace

SdlWindow::SdlWindow(SdlHost& host, const WindowRequest& request)
    : host_(&host),
      width_(std::max(request.frame.width(), 1)),
      height_(std::max(request.frame.height(), 1)),
      requested_(Box::xywh(request.frame.left, request.frame.top, width_, height_)) {
    const int k = host.scale_;
    const int d = host.deviceScale_;
    WindowSystem& system = *host.system_;
    const SDL_Point at = system.place({request.frame.left * k / d, request.frame.top * k / d},
                                      unitsWide(), unitsHigh());
    window_ = SDL_CreateWindow(request.title.c_str(), at.x, at.y, unitsWide(), unitsHigh(),
                               system.windowFlags());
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
    Result<std::unique_ptr<NativeWindow>> native = system.attach(window_, info, width_, height_, k);
    if (!native)
        host.fatal(("cannot draw into the window: " + native.error()).c_str(), kNoDisplayStatus);
    native_ = std::move(*native);
    host.open_.opened(this);
}

SdlWindow::~SdlWindow() {
    if (host_ != nullptr) {
        host_->open_.closed(this);
    }
    close();
}

void SdlWindow::close() {
    native_.reset();
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    host_ = nullptr;
}

Box SdlWindow::frame() const {
    // A window whose window system never says where it lies stays where it was asked for.
    const std::optional<SDL_Point> at = native_ ? native_->position() : std::nullopt;
    if (!at)
        return requested_;
    const int k = host_ != nullptr ? host_->scale_ : 1;
    const int d = host_ != nullptr ? host_->deviceScale_ : 1;
    const int l = floorDiv(at->x * d, k);
    const int t = floorDiv(at->y * d, k);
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
    if (native_)
        native_->surface().present(pixels, areas);
}

SendShape SdlWindow::sendShape() const {
    return native_ ? native_->surface().sendShape() : SendShape{};
}

Pixel* SdlWindow::drawingMemory(int width, int height) {
    return native_ ? native_->surface().drawingMemory(width, height) : nullptr;
}

void SdlWindow::repair(const Box& deviceArea) {
    if (native_)
        native_->surface().repair(deviceArea);
}

void SdlWindow::keepSize() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w == unitsWide() && h == unitsHigh())
        return;
    SDL_SetWindowSize(window_, unitsWide(), unitsHigh());
    // Whatever the window system kept of the window's contents, it is shown again.
    repair(deviceWhole());
}

Box SdlWindow::deviceWhole() const {
    return Box::fromSize(unitsWide() * host_->deviceScale_, unitsHigh() * host_->deviceScale_);
}

Result<std::unique_ptr<Host>> SdlHost::open(std::unique_ptr<WindowSystem> system,
                                            const FaultHandlers& faults) {
    std::unique_ptr<SdlHost> host(new SdlHost(std::move(system), faults));
    if (Result<void> started = host->start(); !started)
        return Failure{started.error()};
    return std::unique_ptr<Host>(std::move(host));
}

SdlHost::SdlHost(std::unique_ptr<WindowSystem> system, const FaultHandlers& faults)
    : sole_(hostAlive, "window host"), system_(std::move(system)), faults_(faults) {}

Result<void> SdlHost::start() {
    const std::string display = displayName(system_->displayVariable());
    if (display.empty())
        return Failure{std::string("cannot open the display: ") + system_->displayVariable() +
                       " is not set"};
    if (Result<void> reachable = system_->reachable(); !reachable)
        return Failure{"cannot open the display " + display + ": " + reachable.error()};
    // Only a window system will do: SDL would otherwise fall back to drivers that show
    // nothing and wait for input that never comes. A user's SDL_VIDEODRIVER that leaves this
    // window system out is taken as the user's choice against it.
    if (!driverAllowed(system_->driver())) {
        return Failure{"cannot open the display " + display + ": no window system (video driver " +
                       variable("SDL_VIDEODRIVER") + ")"};
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, system_->driver(), SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A press that gives the window focus is a press like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's own capture grabs the pointer and lets it go again as the pointer crosses the
    // window's edge, which ends the window system's own hold on the pointer while a button is
    // down; that hold is all a drag needs.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // A window closed is a close request for the dialog to answer, not the end of the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    system_->beforeStart(faults_);
    // A busy display server has been seen to refuse a connection now and then, so a refusal is
    // only taken as final after a few tries over half a second.
    for (int attempt = 1; SDL_Init(SDL_INIT_VIDEO) != 0; ++attempt) {
        if (attempt == kOpenAttempts)
            return Failure{"cannot open the display " + display + ": " + SDL_GetError()};
        SDL_Delay(kOpenRetryMs);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != system_->driver()) {
        return Failure{"cannot open the display " + display + ": no window system (video driver " +
                       (driver != nullptr ? driver : "none") + ")"};
    }

    ScaleHints hints;
    hints.toolboxScale = std::getenv("TOOLBOX_SCALE");
    hints.gdkScale = std::getenv("GDK_SCALE");
    system_->started(hints);
    deviceScale_ = std::max(system_->deviceScale(), 1);
    const Result<int> scale = chooseScale(hints);
    if (!scale)
        return Failure{scale.error()};
    scale_ = *scale;
    return {};
}

SdlHost::~SdlHost() {
    open_.closeAll([](SdlWindow* w) { w->close(); });
    if (arrow_ != nullptr)
        SDL_FreeCursor(arrow_);
    SDL_Quit();
    system_->stopped();
}

void SdlHost::fatal(const char* message, int status) const {
    endWith(faults_.onFatal, message, status);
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
    return open_.find([id](const SdlWindow* w) { return w->id_ == id; });
}

SdlWindow* SdlHost::windowWithNative(unsigned long native) const {
    return open_.find(
        [native](const SdlWindow* w) { return w->native_ && w->native_->is(native); });
}

SdlWindow* SdlHost::windowWithIdOrFront(unsigned id) const {
    return open_.findOrFront([id](const SdlWindow* w) { return w->id_ == id; });
}

void SdlHost::queue(InputEvent::Kind kind, SdlWindow* window) {
    InputEvent e;
    e.kind = kind;
    e.where = pointer_;
    e.window = window;
    open_.keep(e);
}

bool SdlHost::takeNative(const SDL_Event& event) {
    const NativeEvent e = system_->decode(event);
    SdlWindow* w = windowWithNative(e.window);
    switch (e.kind) {
        case NativeEvent::Kind::Press:
        case NativeEvent::Kind::Release: {
            if (w == nullptr)
                return false;
            const bool down = e.kind == NativeEvent::Kind::Press;
            pointer_ = w->toGlobal(e.x, e.y);
            button_.set(down);
            queue(down ? InputEvent::Kind::Press : InputEvent::Kind::Release, w);
            return true;
        }
        case NativeEvent::Kind::Exposed:
            if (w != nullptr)
                w->repair(tb::Box::ltrb(e.x, e.y, e.x + e.width, e.y + e.height));
            return false;
        case NativeEvent::Kind::Destroyed:
            if (w != nullptr)
                fatal("lost its window: another program destroyed it", kDisplayLostStatus);
            return false;
        case NativeEvent::Kind::Mapped:
            // Shown again after being hidden: without a window manager the keyboard went
            // elsewhere when the window went.
            if (w != nullptr)
                w->native_->shownAgain();
            return false;
        case NativeEvent::Kind::PointerActivity:
            return true;
        case NativeEvent::Kind::Nothing:
            return false;
    }
    return false;
}

bool SdlHost::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_SYSWMEVENT:
            return takeNative(event);
        case SDL_MOUSEMOTION: {
            // Where the pointer is asked of the window system, the events only wake the host.
            const SdlWindow* w = windowWithId(event.motion.windowID);
            if (system_->asksPointer() || w == nullptr)
                return system_->asksPointer();
            pointer_ = w->toGlobal(event.motion.x, event.motion.y);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (system_->asksPointer() || event.button.button != SDL_BUTTON_LEFT)
                return false;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (sdlButtonStale_) {
                sdlCaughtUp_ = sdlCaughtUp_ || !down;
                return false;
            }
            SdlWindow* w = windowWithIdOrFront(event.button.windowID);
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
            queue(InputEvent::Kind::Key, windowWithIdOrFront(event.key.windowID));
            open_.newest().key = keyFor(event.key.keysym.sym);
            return false;
        }
        case SDL_WINDOWEVENT: {
            SdlWindow* w = windowWithId(event.window.windowID);
            if (w == nullptr)
                return false;
            if (w->native_)
                w->native_->surface().windowChanged();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    if (w->native_)
                        w->native_->exposed(w->deviceWhole());
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    w->keepSize();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    queue(InputEvent::Kind::Close, w);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    // The pointer taken away with the button held (see mayTakeHeldPointer):
                    // the release never comes, so the button is taken as let go, which ends a
                    // drag, and the presses come from the window system until SDL sees one.
                    if (w->native_ && w->native_->mayTakeHeldPointer() && button_.live()) {
                        button_.set(false);
                        sdlButtonStale_ = true;
                        sdlCaughtUp_ = false;
                        return true;
                    }
                    break;
                default:
                    break;
            }
            return false;
        }
        case SDL_QUIT:
            // Only a window system that has gone away says this: a closed window does not
            // (see SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE), and signals are the process's own.
            fatal(("lost the connection to the display " + displayName(system_->displayVariable()))
                      .c_str(),
                  kDisplayLostStatus);
        default:
            return false;
    }
}

void SdlHost::takeQueued() {
    // The windows' own pointers have what was read for the events SDL holds, and perhaps more.
    takeButtonChanges();
    SDL_Event batch[64];
    int count = 0;
    while ((count = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < count; ++i)
            inputChanged_ = take(batch[i]) || inputChanged_;
    }
    // SDL has seen a release: from the next reading on, its presses are to be believed again.
    if (sdlCaughtUp_)
        sdlButtonStale_ = sdlCaughtUp_ = false;
}

void SdlHost::takeButtonChanges() {
    // Every window's are taken, so that none piles up; each window's pointer tells of them
    // all, and the last window's are used.
    for (SdlWindow* w : open_.all()) {
        if (!w->native_)
            continue;
        for (const ButtonChange& change : w->native_->takeButtonChanges()) {
            if (!sdlButtonStale_ || w != open_.front())
                continue;
            pointer_ = w->toGlobal(change.x, change.y);
            button_.set(change.down);
            inputChanged_ = true;
            queue(change.down ? InputEvent::Kind::Press : InputEvent::Kind::Release, w);
        }
    }
}

bool SdlHost::showWaiting() {
    bool waiting = false;
    for (SdlWindow* w : open_.all()) {
        if (w->native_ && w->native_->surface().showWaiting())
            waiting = true;
    }
    return waiting;
}

bool SdlHost::drain() {
    SDL_PumpEvents();
    const bool waiting = showWaiting();
    takeQueued();
    return waiting;
}

bool SdlHost::askPointer() {
    SdlWindow* w = open_.front();
    if (w == nullptr || !w->native_)
        return false;
    const std::optional<PointerState> state = w->native_->askPointer();
    if (!state)
        return false;
    // A pointer on another screen stays, for the port, where it last was on this one.
    const GlobalPoint at = state->placed ? w->toGlobal(state->x, state->y) : pointer_;
    const bool changed = at != pointer_ || state->down != button_.live();
    pointer_ = at;
    button_.set(state->down);
    return changed;
}

void SdlHost::pollButton() {
    const bool frameWaiting = drain();
    inputChanged_ = askPointer() || inputChanged_;
    if (!inputChanged_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, frameWaiting ? kFrameWaitMs : kIdleWaitMs) != 0) {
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
    // A broken connection ends the process from the window system's own handler, or with a
    // quit event. SDL's wait can also come back empty-handed now and then; only a wait that
    // keeps failing, for about a second, is taken as the display gone.
    int failedWaits = 0;
    while (!open_.hasEvents()) {
        SDL_Event event;
        // While SDL's button is stale the presses come from the window system itself, which
        // SDL's wait does not wake for: the wait looks again every kIdleWaitMs meanwhile.
        // Nor does it wake for a window system ready for the frame a window has waiting.
        const bool frameWaiting = showWaiting();
        if (sdlButtonStale_ || frameWaiting) {
            if (SDL_WaitEventTimeout(&event, frameWaiting ? kFrameWaitMs : kIdleWaitMs) != 0)
                take(event);
            takeQueued();
            continue;
        }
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
    return open_.takeOldest();
}

}  // namespace tb
