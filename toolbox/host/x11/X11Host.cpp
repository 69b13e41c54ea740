#include "X11Host.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/sdl/SdlHost.h"
#include "host/sdl/WindowSystem.h"
#include "host/shared/Placement.h"
#include "host/x11/X11Display.h"
#include "host/x11/X11Surface.h"

namespace tb {

namespace {

class X11Window final : public NativeWindow {
  public:
    X11Window(std::unique_ptr<NativeSurface> surface, SDL_Window* window, void* display,
              unsigned long native)
        : NativeWindow(std::move(surface)), window_(window), display_(display), native_(native) {}

    std::optional<SDL_Point> position() const override {
        SDL_Point at{};
        SDL_GetWindowPosition(window_, &at.x, &at.y);
        return at;
    }
    bool is(unsigned long native) const override { return native == native_; }
    std::optional<PointerState> askPointer() const override {
        return x11::queryPointer(display_, native_);
    }
    // Without a window manager the keyboard went elsewhere when the window went.
    void shownAgain() override { x11::takeKeyboard(display_, native_); }
    // The X server says which part it lost, through its own expose events.
    void exposed(const Box&) override {}

  private:
    SDL_Window* window_;
    void* display_;
    unsigned long native_;
};

class X11System final : public WindowSystem {
  public:
    const char* driver() const override { return "x11"; }
    const char* displayVariable() const override { return "DISPLAY"; }

    // Before SDL starts: its X11 driver keeps the handler it finds and puts it back while it
    // closes its connections at the end, when a refusal of a wake-up message sent to a window
    // just destroyed may still be on its way.
    void beforeStart(const FaultHandlers& faults) override {
        WindowSystem::beforeStart(faults);
        // Through XRandR SDL lists the outputs of every X screen, each screen's from (0, 0),
        // and opens a window on the first output that holds its position: always on screen 0.
        // Without it SDL's one display is the screen the display name names, whose bounds
        // place the window.
        if (x11::screenNamed(std::getenv("DISPLAY")) != 0)
            SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
        x11::installErrorHandlers(faults.onFatal, faults.onWarning);
    }

    void started(ScaleHints& hints) override {
        x11::installLostDisplayHandler();
        // The X events the host reads itself come through SDL as system events.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // The display connection is SDL's; any window's information names it.
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        if (probe != nullptr && SDL_GetWindowWMInfo(probe, &info) == SDL_TRUE)
            display_ = info.info.x11.display;
        if (probe != nullptr)
            SDL_DestroyWindow(probe);
        if (display_ != nullptr)
            dpi_ = x11::xftDpi(display_);
        hints.xftDpi = dpi_ ? dpi_->c_str() : nullptr;
    }

    void stopped() override { x11::restoreErrorHandlers(); }

    SDL_Point place(SDL_Point at, int unitsWide, int unitsHigh) const override {
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(0, &screen) != 0)
            return at;
        return {placed(at.x, unitsWide, screen.x, screen.w),
                placed(at.y, unitsHigh, screen.y, screen.h)};
    }

    // Shown once it has asked the window manager to keep its content in place.
    Uint32 windowFlags() const override { return SDL_WINDOW_HIDDEN; }

    Result<std::unique_ptr<NativeWindow>> attach(SDL_Window* window, const SDL_SysWMinfo& info,
                                                 int width, int height, int scale) override {
        // The template says where the content lies on the screen, not the frame.
        x11::keepContentInPlace(info.info.x11.display, info.info.x11.window);
        SDL_ShowWindow(window);
        Result<std::unique_ptr<NativeSurface>> surface =
            makeX11Surface(info.info.x11.display, info.info.x11.window, width, height, scale);
        if (!surface)
            return Failure{surface.error()};
        // Without a window manager nobody raises the new window or gives it the keyboard.
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        return std::unique_ptr<NativeWindow>(std::make_unique<X11Window>(
            std::move(*surface), window, info.info.x11.display, info.info.x11.window));
    }

    // The button and the pointer are asked of the server at every poll, so a release that went
    // to another window, or that a grab took, still ends a drag.
    bool asksPointer() const override { return true; }
    NativeEvent decode(const SDL_Event& event) const override { return x11::decode(event); }

  private:
    void* display_ = nullptr;
    std::optional<std::string> dpi_;
};

}  // namespace

Result<std::unique_ptr<Host>> openX11Host(const FaultHandlers& faults) {
    return SdlHost::open(std::make_unique<X11System>(), faults);
}

}  // namespace tb
