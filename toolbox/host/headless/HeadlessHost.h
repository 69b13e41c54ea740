// A host with no window system, for tests and for runs without a display. Its windows are images
// in memory that receive only what a flush sends, so a test can tell drawn from shown. Its input
// is a script: a list of steps that the user is taken to perform, one step per poll.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "core/PixelBuffer.h"
#include "host/Host.h"
#include "host/OpenWindows.h"

namespace tb {

struct ScriptStep {
    enum class Kind { Move, Hold, Press, Release, Key, Close };
    Kind kind = Kind::Move;
    GlobalPoint pointer;  // where the pointer is after a Move, Press or Release
    GlobalPoint eventAt;  // where a Press or Release event says it happened
    KeyCode key = KeyCode::Other;
};

// Builds scripts: `Script().press({10, 10}).move({20, 30}).release({20, 30}).key(KeyCode::Return)`.
class Script {
  public:
    Script& move(GlobalPoint to);
    // Polls that find the pointer and the button as they were.
    Script& hold(int polls = 1);
    Script& press(GlobalPoint at);
    // A press whose event reports `at` while the pointer has already gone on to `pointerAfter`.
    Script& press(GlobalPoint at, GlobalPoint pointerAfter);
    Script& release(GlobalPoint at);
    Script& key(KeyCode key);
    Script& close();

    const std::vector<ScriptStep>& steps() const { return steps_; }

  private:
    ScriptStep& add(ScriptStep::Kind kind);
    std::vector<ScriptStep> steps_;
    GlobalPoint last_;
};

class HeadlessHost;

class HeadlessWindow : public HostWindow {
  public:
    HeadlessWindow(HeadlessHost& host, const WindowRequest& request);
    ~HeadlessWindow() override;

    Box frame() const override { return request_.frame; }
    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override;
    // The window system moves the window's content to (left, top), as another program or the
    // user dragging its title bar would.
    void moveTo(int left, int top) {
        request_.frame = Box::xywh(left, top, request_.frame.width(), request_.frame.height());
    }

    const std::string& title() const { return request_.title; }
    // What the window shows: only flushed pixels reach it.
    const PixelBuffer& shown() const { return shown_; }
    // Called after every present, with the window showing its new contents.
    std::function<void(const HeadlessWindow&)> onPresent;

  private:
    HeadlessHost& host_;
    WindowRequest request_;
    PixelBuffer shown_;
};

class HeadlessHost : public Host {
  public:
    HeadlessHost() = default;
    explicit HeadlessHost(const Script& script) { play(script); }

    // Appends the script's steps to what is still to be played.
    void play(const Script& script);

    std::unique_ptr<HostWindow> openWindow(const WindowRequest& request) override;
    void showArrowCursor() override { arrowShown_ = true; }

    // The scripted user does nothing between polls.
    void takeInput() override {}
    // One poll plays one step. Once the script is over, the scripted user has let go.
    void pollButton() override;
    bool buttonDown() const override { return down_; }
    GlobalPoint pointer() const override { return pointer_; }
    // Plays steps up to the next event. Once the script is over, the front window is asked to
    // close, so a scripted session always comes to an end.
    InputEvent nextEvent() override;
    // Nobody looks at a headless window, so nothing waits.
    void pause(std::chrono::milliseconds) override {}

    bool arrowShown() const { return arrowShown_; }
    int buttonPolls() const { return buttonPolls_; }
    bool scriptDone() const { return steps_.empty(); }
    // The open windows, front-most last.
    const std::vector<HeadlessWindow*>& windows() const { return open_.all(); }

  private:
    friend class HeadlessWindow;
    void apply(const ScriptStep& step);

    std::deque<ScriptStep> steps_;
    OpenWindows<HeadlessWindow> open_;
    GlobalPoint pointer_;
    bool down_ = false;
    bool arrowShown_ = false;
    int buttonPolls_ = 0;
};

}  // namespace tb
