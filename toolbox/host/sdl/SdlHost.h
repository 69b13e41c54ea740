// The host for a real desktop: windows on a window system through SDL, live mouse state and
// the events a dialog needs. What differs between window systems is asked of the one the host
// is opened with (WindowSystem.h); the host itself names none.
//
// SDL makes the windows and delivers keys and window events; the pixels go through the window
// system's own images (NativeSurface), so a flush sends only what changed, in the display's
// own format. Input is drained from SDL into the host's own state (last position, button
// state, a queue of dialog events), so a poll never loses an event the dialog needs next and a
// wait never returns early because of an event that is already known. Where the window system
// can be asked, the button and the pointer are also asked at every poll, so a release that
// went to another window, or that a grab took, still ends a drag.
#pragma once

#include <memory>
#include <vector>

#include "core/Result.h"
#include "host/ButtonPolls.h"
#include "host/FatalHandler.h"
#include "host/Host.h"
#include "host/OpenWindows.h"
#include "host/SoleHost.h"
#include "host/sdl/WindowSystem.h"

struct SDL_Cursor;

namespace tb {

class SdlHost;

class SdlWindow : public HostWindow {
  public:
    SdlWindow(SdlHost& host, const WindowRequest& request);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // In port pixels: the window's device position divided by the scale, and its fixed size.
    Box frame() const override;
    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override;
    SendShape sendShape() const override;
    Pixel* drawingMemory(int width, int height) override;

  private:
    friend class SdlHost;
    // Positions in the window's units, relative to the window, as global port pixels.
    GlobalPoint toGlobal(int x, int y) const;
    // The window's size in the window system's units.
    int unitsWide() const;
    int unitsHigh() const;
    // All of the window, in device pixels.
    Box deviceWhole() const;
    // Shows again what the window system lost, in device pixels.
    void repair(const Box& deviceArea);
    // Puts the window back to its own size after the window system changed it.
    void keepSize();
    void close();

    SdlHost* host_;
    SDL_Window* window_ = nullptr;
    unsigned id_ = 0;
    int width_ = 0;  // in port pixels
    int height_ = 0;
    Box requested_;
    std::unique_ptr<NativeWindow> native_;
};

class SdlHost : public Host {
  public:
    // Connects to the display of `system` that the environment names; fails with a line for
    // the user when it cannot. Faults after that (the display lost) go to `faults.onFatal`,
    // what the user should hear of but can go on after to `faults.onWarning`. Only one
    // SdlHost may exist at a time.
    static Result<std::unique_ptr<Host>> open(std::unique_ptr<WindowSystem> system,
                                              const FaultHandlers& faults);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    std::unique_ptr<HostWindow> openWindow(const WindowRequest& request) override;
    void showArrowCursor() override;

    void takeInput() override;
    void pollButton() override;
    bool buttonDown() const override { return button_.seen(); }
    GlobalPoint pointer() const override { return pointer_; }
    InputEvent nextEvent() override;

    // Device pixels per port pixel.
    int scale() const { return scale_; }
    [[noreturn]] void fatal(const char* message, int status) const;

  private:
    friend class SdlWindow;
    SdlHost(std::unique_ptr<WindowSystem> system, const FaultHandlers& faults);
    Result<void> start();

    // Takes in every event SDL has, after asking the window system for new ones, and has the
    // windows show what waits for their window system; returns whether any still waits.
    bool drain();
    // Has each window show what waits for its window system; returns whether any still waits.
    bool showWaiting();
    // Takes in the events SDL already holds, without asking the window system.
    void takeQueued();
    // Takes in one event; returns whether it may have moved the pointer or the button.
    bool take(const SDL_Event& event);
    bool takeNative(const SDL_Event& event);
    // Asks the window system where the pointer is and whether the button is down; returns
    // whether either changed.
    bool askPointer();
    // Takes the presses and releases the windows' systems told of themselves, which count
    // while SDL's idea of the button is stale.
    void takeButtonChanges();
    SdlWindow* windowWithId(unsigned id) const;
    SdlWindow* windowWithNative(unsigned long native) const;
    // The window of SDL's `id`, or the front one when SDL names none of ours.
    SdlWindow* windowWithIdOrFront(unsigned id) const;
    void queue(InputEvent::Kind kind, SdlWindow* window);

    SoleHost sole_;
    std::unique_ptr<WindowSystem> system_;
    FaultHandlers faults_;
    int scale_ = 1;
    // Device pixels per unit of a window's size and of pointer positions.
    int deviceScale_ = 1;
    SDL_Cursor* arrow_ = nullptr;
    // Whether SDL still thinks the button is down after the window system took the pointer
    // with the button held (until SDL sees a release it drops presses), and whether it has
    // seen one since.
    bool sdlButtonStale_ = false;
    bool sdlCaughtUp_ = false;
    OpenWindows<SdlWindow> open_;
    GlobalPoint pointer_;
    ButtonPolls button_;
    // Whether anything the tracker could see (the button, the pointer) changed since the last
    // poll; when not, the next poll may wait.
    bool inputChanged_ = false;
    // Whether the state is fresh from a poll, so takeInput need not ask again.
    bool fresh_ = false;
};

}  // namespace tb
