// The classic-style event calls over the current context: the button and the pointer.
#include <gtest/gtest.h>

#include "calls/Toolbox.h"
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

}  // namespace
