// The classic-style event calls over the current context: the button and the pointer.
#include <gtest/gtest.h>

#include <memory>

#include "calls/Toolbox.h"
#include "dialogs/Dialog.h"
#include "support/HeadlessSession.h"
#include "support/Printers.h"

namespace {

using support::HeadlessSession;

TEST(EventCalls, GetMouseIsLocalToTheCurrentPortAndSaturates) {
    HeadlessSession session;
    SetPort(session.port.get());
    struct Case {
        tb::GlobalPoint global;
        Point local;
    };
    const Case cases[] = {
        {HeadlessSession::at(5, 7), {7, 5}},
        {HeadlessSession::at(-20, -30), {-30, -20}},
        {{100000, -100000}, {-32768, 32767}},
    };
    for (const Case& c : cases) {
        session.host->play(tb::Script().move(c.global));
        EXPECT_FALSE(Button());
        Point p;
        GetMouse(&p);
        EXPECT_EQ(p, c.local) << c.global;
    }
}

// The window moved by the window system since its port was made current: the pointer is
// still given in the window's coordinates where it is now.
TEST(EventCalls, GetMouseFollowsAMovedWindow) {
    support::TestContext<> session;
    tb::DialogTemplate t;
    t.bounds = {50, 100, 110, 180};
    t.items = {{tb::ItemKind::Button, {10, 10, 30, 70}, true, "OK"}};
    tb::Result<std::unique_ptr<tb::Dialog>> opened = tb::Dialog::open(*session.host, t, nullptr);
    ASSERT_TRUE(opened) << opened.error();
    tb::Window& window = session.context.openDialog(std::move(*opened)).window();
    SetPortWindowPort(&window);
    static_cast<tb::HeadlessWindow&>(window.hostWindow()).moveTo(200, 150);
    session.host->play(tb::Script().move({210, 155}));
    EXPECT_FALSE(Button());
    Point p;
    GetMouse(&p);
    EXPECT_EQ(p, (Point{5, 10}));
}

}  // namespace
