// The host for a real desktop: windows on the display through SDL, live mouse state and the
// events a dialog needs. The only part of the toolbox that talks to the window system.
//
// Input is drained from SDL into the host's own state (last position, button state, a queue
// of dialog events), so a poll never loses an event the dialog needs next and a wait never
// returns early because of an event that is already known.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "Host.h"

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

namespace tb {

// Ends the process after a fault the host cannot recover from. `message` is one line without
// the program's name or a newline. It is called from inside the window system's library and
// from signal handlers, so it must be async-signal-safe, and it must not return.
using FatalHandler = void (*)(const char* message, int status);

// Exit statuses of the faults the host reports.
inline constexpr int kNoDisplayStatus = 1;
inline constexpr int kDisplayLostStatus = 1;

class SdlHost;

class SdlWindow : public HostWindow {
  public:
    SdlWindow(SdlHost& host, const WindowRequest& request);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    Box frame() const override;
    // Copies the areas (clipped to the window) into the window's surface and updates only them.
    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override;

  private:
    friend class SdlHost;
    // Shows the whole surface again: the window system lost what the window showed.
    void repair();
    void close();

    SdlHost* host_;
    SDL_Window* window_ = nullptr;
    unsigned id_ = 0;
};

class SdlHost : public Host {
  public:
    // Connects to the display; without one, reports the fault through `onFatal`. Only one
    // SdlHost may exist at a time.
    explicit SdlHost(FatalHandler onFatal);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    std::unique_ptr<HostWindow> openWindow(const WindowRequest& request) override;
    void showArrowCursor() override;

    // Reports every change of the button to at least one poll, in order: a press and release
    // that both fall between two polls make one poll see the button down and the next see it
    // up. When nothing has happened since the last poll it waits briefly for input first.
    bool buttonDown() override;
    GlobalPoint pointer() override;
    InputEvent nextEvent() override;

    [[noreturn]] void fatal(const char* message, int status) const;

  private:
    friend class SdlWindow;

    // Takes in every event SDL has, after asking the window system for new ones.
    void drain();
    // Takes in the events SDL already holds, without asking the window system.
    void takeQueued();
    // Takes in one event; returns whether it moved the pointer or the button.
    bool take(const SDL_Event& event);
    SdlWindow* windowWithId(unsigned id) const;
    GlobalPoint toGlobal(const SdlWindow& window, int x, int y) const;
    void setButton(bool down);

    FatalHandler onFatal_;
    SDL_Cursor* arrow_ = nullptr;
    std::vector<SdlWindow*> windows_;
    std::deque<InputEvent> events_;
    GlobalPoint pointer_;
    bool down_ = false;
    // What the last poll reported, and whether the button changed after it.
    bool reported_ = false;
    bool buttonChanged_ = false;
    // Whether anything the tracker could see (the button, the pointer) changed since the last
    // poll; when not, the next poll may wait.
    bool inputChanged_ = false;
    // Whether the state is fresh from a poll or a wait, so pointer() need not ask again.
    bool fresh_ = false;
};

}  // namespace tb
