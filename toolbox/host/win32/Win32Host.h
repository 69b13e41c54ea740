// The host for Windows: a window of the system's own per toolbox window, its pixels in a 32-bit
// DIB section, live mouse state and the events a dialog needs, all through USER32 and GDI32.
//
// A flush converts only the changed areas into the DIB section and shows only those on screen;
// WM_PAINT shows again what the system lost, from the last presented pixels. Input is drained
// from the thread's message queue into the host's own state (last position, button state, a
// queue of dialog events). The window takes the mouse (SetCapture) at a press, so moves and the
// release keep coming from outside it; at every poll of a drag the pointer and the button are
// also asked of the system, so a release that went elsewhere, or a capture another window took,
// still ends the drag.
#pragma once

#include <memory>
#include <vector>

#include "core/Result.h"
#include "host/ButtonPolls.h"
#include "host/FatalHandler.h"
#include "host/Host.h"
#include "host/OpenWindows.h"
#include "host/SoleHost.h"
#include "host/shared/PixelFormat.h"

struct HWND__;
struct HDC__;
struct HBITMAP__;

namespace tb {

class Win32Host;

class Win32Window : public HostWindow {
  public:
    Win32Window(Win32Host& host, const WindowRequest& request);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // In port pixels: the content area's position divided by the scale, and its fixed size.
    Box frame() const override;
    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override;

    // What the window procedure hands on, from the first message that knows the window (while
    // it is being made) on; public for the procedure only.
    long long handle(HWND__* window, unsigned message, unsigned long long wParam, long long lParam);

  private:
    friend class Win32Host;
    // The content area's top-left corner in device pixels on the screen.
    GlobalPoint origin() const;
    // A position in device pixels relative to the content area, as global port pixels.
    GlobalPoint toGlobal(int x, int y) const;
    // Shows the device pixels of `area`, relative to the content area, from the DIB section.
    void show(HDC__* dc, int left, int top, int right, int bottom) const;
    void close();

    Win32Host* host_;
    HWND__* window_ = nullptr;
    HDC__* memory_ = nullptr;        // a memory DC with the DIB section selected
    HBITMAP__* bitmap_ = nullptr;    // the DIB section
    HBITMAP__* previous_ = nullptr;  // what the memory DC held before it
    unsigned* bits_ = nullptr;       // the DIB section's pixels, top row first
    // Port pixels into the DIB section, whose 32-bit pixels are laid out as the port's.
    PixelConverter converter_{PixelFormat{}};
    int width_ = 0;  // in port pixels
    int height_ = 0;
    int outerWidth_ = 0;  // the whole window's, frame included, in device pixels
    int outerHeight_ = 0;
};

class Win32Host : public Host {
  public:
    // Makes sure windows can be made here (under Wine they cannot without an X server), and
    // finds the scale; fails with a line for the user when it cannot. Faults after that go to
    // `faults.onFatal`.
    static Result<std::unique_ptr<Host>> open(const FaultHandlers& faults);
    ~Win32Host() override;
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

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
    friend class Win32Window;
    explicit Win32Host(FatalHandler onFatal);
    Result<void> start();

    // Handles every message the thread has, without waiting.
    void drain();
    // Asks the system where the pointer is and whether the button is down; returns whether
    // either changed.
    bool askPointer();
    void queue(InputEvent::Kind kind, Win32Window* window);
    // The button went down or up at `where`, as a message of `window` says.
    void button(bool down, GlobalPoint where, Win32Window* window);

    // The window class is the process's: one host at a time registers and removes it.
    SoleHost sole_;
    FatalHandler onFatal_;
    int scale_ = 1;
    OpenWindows<Win32Window> open_;
    GlobalPoint pointer_;
    ButtonPolls button_;
    // Whether anything the tracker could see (the button, the pointer) changed since the last
    // poll; when not, the next poll may wait.
    bool inputChanged_ = false;
    // Whether the state is fresh from a poll, so takeInput need not ask again.
    bool fresh_ = false;
};

}  // namespace tb
