// What the toolbox needs from a window system: windows that show a port's pixels, the live
// state of the mouse, and the events a modal dialog handles. Hosts feed the same input model,
// so nothing above this interface knows which host it runs on.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Screen.h"

namespace tb {

// A position in global (screen) coordinates.
struct GlobalPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const GlobalPoint&, const GlobalPoint&) = default;
};

enum class KeyCode { Return, Enter, Escape, Other };

class HostWindow;

struct InputEvent {
    enum class Kind {
        Press,    // the mouse button went down at `where`
        Release,  // the mouse button went up at `where`
        Key,      // a key went down
        Close,    // the window system asks `window` to close
    };
    Kind kind = Kind::Press;
    GlobalPoint where;
    KeyCode key = KeyCode::Other;
    HostWindow* window = nullptr;
};

struct WindowRequest {
    std::string title;
    Box frame;  // the content area, in global coordinates
};

// A window on the host. It shows what its port presents; when the window system loses what it
// showed, the host repaints it from the last presented pixels without asking the toolbox.
// One of a dialog's items as a window shows it, for a host that offers the items to the keyboard
// and to assistive technology as well as drawing them (a web page's buttons and text).
struct ItemDescription {
    enum class Kind {
        Button,  // takes a click; `text` is its name
        Text,    // static text
        Area,    // an area the program draws in and that takes presses
    };
    Kind kind = Kind::Area;
    Box box;  // in the window's local coordinates
    std::string text;
    bool enabled = false;
};

class HostWindow : public Screen {
  public:
    // The content area in global coordinates.
    virtual Box frame() const = 0;
    // The items the window shows, in their order, once they are drawn. Most hosts have no use
    // for them: only the pixels are shown.
    virtual void describeItems(const std::vector<ItemDescription>& /*items*/) {}
};

class Host {
  public:
    virtual ~Host() = default;

    // A new window, raised in front of all others.
    virtual std::unique_ptr<HostWindow> openWindow(const WindowRequest& request) = 0;
    virtual void showArrowCursor() = 0;

    // Live input, taken in apart from being read, as a window system's event queue is pumped
    // apart from being looked at. Events a dialog needs (keys, presses, close requests) are
    // kept for nextEvent.
    //
    // Takes in what the window system has sent since the last time, without waiting: the
    // pointer as it is now. Cheap right after a poll of the button.
    virtual void takeInput() = 0;
    // One poll of the button, as a loop that follows a drag makes one: takes in input, waiting
    // briefly first when nothing changed since the last poll (so such a loop costs almost
    // nothing while the mouse is still), and moves what buttonDown reports on by one change of
    // the button. Every change reaches at least one poll, in order: a press and a release
    // that both fall between two polls make one poll see the button down and the next see it
    // up.
    virtual void pollButton() = 0;
    // The button as the last poll left it, and the pointer as last taken in.
    virtual bool buttonDown() const = 0;
    virtual GlobalPoint pointer() const = 0;

    // Blocks until the next event a dialog handles, without spinning.
    virtual InputEvent nextEvent() = 0;

    // Lets a person see something for a moment (a button flashing after a key press).
    virtual void pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }
};

}  // namespace tb
