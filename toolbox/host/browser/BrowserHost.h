// The host for a web page (built with emscripten only): each window is a <canvas> on the page at
// its frame, input comes from the page's pointer and key events, and every wait gives the
// browser its turn, so the page stays responsive while the program's loops wait for input.
//
// The page side lives in BrowserHost.js. It keeps what the page receives in arrival order until
// the host takes it, and wakes a waiting host when something arrives. The host takes it into its
// own state (last position, button state, a queue of dialog events), as the other hosts do.
//
// Global coordinates are toolbox pixels on the desktop element (Module.desktop, or an element the
// host adds to the page): each is shown as a k x k block of device pixels, k a whole number chosen
// from devicePixelRatio and the room the page has, and the page side moves the desktop's view so
// that the windows are in the viewport where they fit (see layout() in BrowserHost.js).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/ButtonPolls.h"
#include "host/Host.h"
#include "host/OpenWindows.h"
#include "host/SoleHost.h"

namespace tb {

class BrowserHost;

class BrowserWindow : public HostWindow {
  public:
    BrowserWindow(BrowserHost& host, const WindowRequest& request, int id);
    ~BrowserWindow() override;
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    Box frame() const override { return frame_; }
    // Converts the areas (clipped to the window) to the canvas's byte order, and puts them on
    // the canvas in a few boxes that cover them (see kPutBand in BrowserHost.cpp); the rest of
    // the canvas is left as it is.
    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override;
    // Puts a real button over each enabled drawn one, the static text as text, and a named area
    // over the areas the program draws in, for the keyboard and assistive technology.
    void describeItems(const std::vector<ItemDescription>& items) override;

  private:
    friend class BrowserHost;

    BrowserHost* host_;  // none once the host has gone
    Box frame_;
    int id_;
    // The canvas's pixels as the canvas takes them (bytes R, G, B, A), kept whole so that a
    // dirty rectangle can be put from it in place.
    std::vector<std::uint32_t> rgba_;
    // What a present puts, kept between presents so as not to allocate them each time.
    std::vector<Box> changed_;
    std::vector<int> puts_;  // left, top, right, bottom of each box put
};

class BrowserHost : public Host {
  public:
    // Starts listening to the page's input. Only one BrowserHost may exist at a time.
    BrowserHost();
    ~BrowserHost() override;
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;

    // A canvas at the request's frame, in front of the page's other windows, with a title bar
    // above it that holds the title and a close control. Nothing when the page cannot draw.
    std::unique_ptr<HostWindow> openWindow(const WindowRequest& request) override;
    void showArrowCursor() override;

    // Takes in what the page has received since the last time.
    void takeInput() override;
    // When nothing has come in since the last poll it first yields to the browser until input
    // comes, so holding still costs nothing.
    void pollButton() override;
    bool buttonDown() const override { return button_.seen(); }
    GlobalPoint pointer() const override { return pointer_; }
    // Yields to the browser until a dialog event comes.
    InputEvent nextEvent() override;
    // Yields to the browser for `length`, so that the page shows what was drawn.
    void pause(std::chrono::milliseconds length) override;

  private:
    friend class BrowserWindow;

    BrowserWindow* windowWithId(int id) const;

    SoleHost sole_;
    OpenWindows<BrowserWindow> open_;
    GlobalPoint pointer_;
    ButtonPolls button_;
    // Whether the pointer or the button moved since the last poll; when not, the poll waits.
    bool inputChanged_ = false;
};

}  // namespace tb
