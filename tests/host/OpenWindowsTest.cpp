// A host's open windows and the events it keeps for them, as every host keeps them: a new
// window in front, an event from no window to the front one, and a window that closes taking
// its events with it. And only one host of a kind at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/OpenWindows.h"
#include "host/SoleHost.h"
#include "host/headless/HeadlessHost.h"

namespace {

using tb::InputEvent;

struct Window : tb::HostWindow {
    explicit Window(int id) : id(id) {}
    tb::Box frame() const override { return {}; }
    void present(const tb::PixelBuffer&, const std::vector<tb::Box>&) override {}
    int id;
};

InputEvent keyFor(Window* w) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.window = w;
    return e;
}

std::string ids(const tb::OpenWindows<Window>& open) {
    std::string s;
    for (const Window* w : open.all())
        s += std::to_string(w->id);
    return s;
}

TEST(OpenWindowsTest, TheNewestIsInFrontAndFoundWindowsOrTheFrontOne) {
    Window one(1), two(2), three(3);
    tb::OpenWindows<Window> open;
    EXPECT_EQ(open.front(), nullptr);
    EXPECT_EQ(open.findOrFront([](const Window*) { return true; }), nullptr);
    open.opened(&one);
    open.opened(&two);
    open.opened(&three);
    EXPECT_EQ(ids(open), "123");
    EXPECT_EQ(open.front(), &three);
    EXPECT_EQ(open.find([](const Window* w) { return w->id == 2; }), &two);
    EXPECT_EQ(open.find([](const Window* w) { return w->id == 9; }), nullptr);
    EXPECT_EQ(open.findOrFront([](const Window* w) { return w->id == 9; }), &three);
    open.closed(&three);
    EXPECT_EQ(open.front(), &two);
    open.closed(&one);
    EXPECT_EQ(ids(open), "2");
}

TEST(OpenWindowsTest, AWindowThatClosesTakesItsEventsAndOnlyItsOwn) {
    Window one(1), two(2);
    tb::OpenWindows<Window> open;
    open.opened(&one);
    open.opened(&two);
    open.keep(keyFor(&one));
    open.keep(keyFor(&two));
    open.keep(keyFor(&one));
    open.keep(keyFor(nullptr));
    open.keep(keyFor(&two));
    open.closed(&one);
    std::vector<tb::HostWindow*> left;
    while (open.hasEvents())
        left.push_back(open.takeOldest().window);
    EXPECT_EQ(left, (std::vector<tb::HostWindow*>{&two, nullptr, &two}));
}

TEST(OpenWindowsTest, ClosingAllClosesTheFrontOneFirstAndDropsEveryEvent) {
    Window one(1), two(2), three(3);
    tb::OpenWindows<Window> open;
    for (Window* w : {&one, &two, &three})
        open.opened(w);
    open.keep(keyFor(&two));
    std::string closed;
    open.closeAll([&](Window* w) { closed += std::to_string(w->id); });
    EXPECT_EQ(closed, "321");
    EXPECT_TRUE(open.empty());
    EXPECT_FALSE(open.hasEvents());
}

// The headless host keeps its windows so: a key pressed in a drag goes to the front window,
// and is not handed out once that window has closed.
TEST(OpenWindowsTest, TheHeadlessHostDropsTheKeysOfAWindowThatClosed) {
    tb::HeadlessHost host(tb::Script().key(tb::KeyCode::Return));
    auto back = host.openWindow({"back", tb::Box::xywh(0, 0, 10, 10)});
    auto front = host.openWindow({"front", tb::Box::xywh(5, 5, 10, 10)});
    host.pollButton();  // the key comes during a drag, for the front window
    front.reset();
    const InputEvent e = host.nextEvent();
    EXPECT_EQ(e.kind, InputEvent::Kind::Close) << "the script is over: the front window closes";
    EXPECT_EQ(e.window, back.get());
}

TEST(SoleHostDeathTest, ASecondHostOfAKindIsAProgrammingErrorThatSaysSo) {
    static bool alive = false;
    {
        const tb::SoleHost first(alive, "test host");
        EXPECT_TRUE(alive);
        EXPECT_DEATH(tb::SoleHost second(alive, "test host"),
                     "a second test host was made while the first is alive");
    }
    EXPECT_FALSE(alive);
    const tb::SoleHost again(alive, "test host");  // once the first is gone, another may be made
    static bool other = false;
    const tb::SoleHost ofAnotherKind(other, "other host");
}

}  // namespace
