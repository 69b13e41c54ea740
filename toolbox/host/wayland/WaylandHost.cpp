#include "WaylandHost.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "host/sdl/SdlHost.h"
#include "host/sdl/WindowSystem.h"
#include "host/wayland/WaylandButton.h"
#include "host/wayland/WaylandSurface.h"

namespace tb {

namespace {

// The outputs' scale, as SDL sees it for a window that asks for every device pixel; 0 when
// it cannot tell.
int outputScale() {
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

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

class WaylandWindow final : public NativeWindow {
  public:
    WaylandWindow(std::unique_ptr<NativeSurface> surface, std::unique_ptr<WaylandButton> button)
        : NativeWindow(std::move(surface)), button_(std::move(button)) {}

    // A Wayland client is never told where its window lies.
    std::optional<SDL_Point> position() const override { return std::nullopt; }

    // sway 1.7 does, when an output is turned off or on during a drag.
    bool mayTakeHeldPointer() const override { return button_ != nullptr; }
    std::vector<ButtonChange> takeButtonChanges() override {
        return button_ != nullptr ? button_->takeChanges() : std::vector<ButtonChange>{};
    }

  private:
    std::unique_ptr<WaylandButton> button_;
};

class WaylandSystem final : public WindowSystem {
  public:
    const char* driver() const override { return "wayland"; }
    const char* displayVariable() const override { return "WAYLAND_DISPLAY"; }

    // A socket name other than a full path is looked for in XDG_RUNTIME_DIR, and without it
    // the library only prints complaints.
    Result<void> reachable() const override {
        const char* wayland = variable("WAYLAND_DISPLAY");
        if (wayland != nullptr && wayland[0] != '/' && variable("XDG_RUNTIME_DIR") == nullptr)
            return Failure{"XDG_RUNTIME_DIR is not set"};
        return {};
    }

    void started(ScaleHints& hints) override {
        hints.outputScale = outputScale();
        deviceScale_ = std::max(hints.outputScale, 1);
    }

    int deviceScale() const override { return deviceScale_; }
    // The window asks for every device pixel, so that a scaled output shows the blocks as
    // they are drawn instead of enlarging the window's pixels itself.
    Uint32 windowFlags() const override { return SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI; }
    // The compositor decides where a window goes: asking to place it does nothing.

    // A compositor raises a new window and gives it the keyboard itself; asking it to (which
    // SDL does with an activation token that arrives later) makes sway 1.7 crash when the
    // window is gone by then.
    Result<std::unique_ptr<NativeWindow>> attach(SDL_Window*, const SDL_SysWMinfo& info, int width,
                                                 int height, int scale) override {
        Result<std::unique_ptr<NativeSurface>> surface =
            makeWaylandSurface(info.info.wl.display, info.info.wl.surface, width, height, scale,
                               deviceScale_, faults_.onFatal);
        if (!surface)
            return Failure{surface.error()};
        return std::unique_ptr<NativeWindow>(std::make_unique<WaylandWindow>(
            std::move(*surface), makeWaylandButton(info.info.wl.display)));
    }

  private:
    int deviceScale_ = 1;
};

}  // namespace

Result<std::unique_ptr<Host>> openWaylandHost(const FaultHandlers& faults) {
    return SdlHost::open(std::make_unique<WaylandSystem>(), faults);
}

}  // namespace tb
