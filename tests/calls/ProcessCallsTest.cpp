// The classic-style process calls over the current context: how the program ends.
#include <gtest/gtest.h>

#include "calls/Toolbox.h"
#include "support/Exited.h"
#include "support/HeadlessSession.h"

namespace {

using support::HeadlessSession;

TEST(ProcessCalls, ExitToShellReportsWhetherSomethingFailed) {
    for (bool failed : {false, true}) {
        HeadlessSession session;
        if (failed)
            session.context.markFailed();
        try {
            ExitToShell();
            ADD_FAILURE() << "ExitToShell returned";
        } catch (const support::Exited& e) {
            EXPECT_EQ(e.status, failed ? 1 : 0);
        }
    }
}

}  // namespace
