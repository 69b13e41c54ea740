// What the SDL host does differently on each window system it runs on. SDL makes the windows
// and brings their events on every system; where the systems differ (how a window is placed
// and made, what shows its pixels, what the system says of the scale, which events the host
// reads itself, whether the pointer can be asked for) the host asks the window system it was
// opened with. A window system is a folder of its own beside sdl/ (x11/, wayland/), and the
// SDL host names none of them.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/Geometry.h"
#include "core/Result.h"
#include "host/FatalHandler.h"
#include "host/sdl/NativeSurface.h"
#include "host/shared/DisplayScale.h"

struct SDL_SysWMinfo;

namespace tb {

// An event of the window system's own, as SDL hands it over, reduced to what the host acts on.
struct NativeEvent {
    enum class Kind {
        Nothing,
        Press,            // the button went down at (x, y) of `window`
        Release,          // the button went up at (x, y) of `window`
        Exposed,          // `window` lost the pixels of the box at (x, y), width x height
        Destroyed,        // another program destroyed `window`
        Mapped,           // `window` is shown again
        PointerActivity,  // the pointer or the button may have changed, wherever it went
    };
    Kind kind = Kind::Nothing;
    unsigned long window = 0;  // the window system's own name for the window
    int x = 0, y = 0;          // relative to the window: in its units, an expose's in device pixels
    int width = 0, height = 0;
};

// Where the pointer is, relative to a window in its units, and whether the button is down.
// On another screen of the same display the pointer has no place relative to the window:
// only the button is known then (`placed` false).
struct PointerState {
    int x = 0, y = 0;
    bool down = false;
    bool placed = true;
};

// A press (down) or release of the left button, at (x, y) of the window in its units.
struct ButtonChange {
    bool down = false;
    int x = 0, y = 0;
};

// A window's part on its window system: what shows its pixels, and what the host asks of the
// window beyond what SDL tells.
class NativeWindow {
  public:
    explicit NativeWindow(std::unique_ptr<NativeSurface> surface) : surface_(std::move(surface)) {}
    virtual ~NativeWindow() = default;
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    NativeSurface& surface() const { return *surface_; }

    // Where the window system says the window lies, in its units; none when it never tells a
    // program where its windows lie.
    virtual std::optional<SDL_Point> position() const = 0;
    // Whether `native` (a NativeEvent's window) is this window.
    virtual bool is(unsigned long) const { return false; }
    // The pointer and the button as the window system sees them now, whatever window, grab or
    // focus the events went to; none when it cannot be asked.
    virtual std::optional<PointerState> askPointer() const { return std::nullopt; }
    // Whether the window system may take the pointer from the window while the button is held
    // and never send the release. SDL then goes on thinking the button is down and drops the
    // next press; the host takes the pointer leaving with the button held as the release, and
    // the presses from takeButtonChanges until SDL has seen a release.
    virtual bool mayTakeHeldPointer() const { return false; }
    // The presses and releases the window system told of since the last call, from what has
    // been read from it, through a pointer of the host's own beside SDL's; never waits.
    virtual std::vector<ButtonChange> takeButtonChanges() { return {}; }
    // The window is shown again after being hidden.
    virtual void shownAgain() {}
    // SDL says the window was exposed; `whole` is all of it, in device pixels. The window
    // system repairs what it lost.
    virtual void exposed(const Box& whole) { surface_->repair(whole); }

  private:
    std::unique_ptr<NativeSurface> surface_;
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // SDL's name for the window system's video driver, and the environment variable that names
    // its display.
    virtual const char* driver() const = 0;
    virtual const char* displayVariable() const = 0;
    // Whether the display named can be reached at all, without trying; when not, why.
    virtual Result<void> reachable() const { return {}; }

    // Before SDL starts, with what reports the faults the window system meets later.
    virtual void beforeStart(const FaultHandlers& faults) { faults_ = faults; }
    // Once SDL has connected: adds what the window system says of the scale to `hints`.
    virtual void started(ScaleHints& hints) = 0;
    // After SDL has closed its connection.
    virtual void stopped() {}

    // Device pixels per unit of a window's size and of pointer positions.
    virtual int deviceScale() const { return 1; }
    // What a new window is made with (SDL_WindowFlags): shown, or hidden until attach shows it.
    virtual Uint32 windowFlags() const { return SDL_WINDOW_SHOWN; }
    // Where a window `unitsWide` x `unitsHigh` asked for at `at` is made.
    virtual SDL_Point place(SDL_Point at, int /*unitsWide*/, int /*unitsHigh*/) const { return at; }
    // The native part of the new `window` of `width` x `height` port pixels, each shown as
    // `scale` x `scale` device pixels; fails when the window system cannot show them.
    virtual Result<std::unique_ptr<NativeWindow>> attach(SDL_Window* window,
                                                         const SDL_SysWMinfo& info, int width,
                                                         int height, int scale) = 0;

    // Whether the pointer and the button are asked of the window system (askPointer) and read
    // from its own events, so that SDL's mouse events only say that something moved; otherwise
    // they come from SDL's mouse events.
    virtual bool asksPointer() const { return false; }
    // An event of the window system's own (SDL_SYSWMEVENT), reduced.
    virtual NativeEvent decode(const SDL_Event&) const { return {}; }

  protected:
    FaultHandlers faults_;
};

}  // namespace tb
