// A fresh toolbox context for one test, current while it lives: a host of the test's choosing
// (the headless host unless it says otherwise), and an exit handler that throws Exited, so that
// ExitToShell ends the code under test and not the test program.
#pragma once

#include <memory>
#include <ostream>
#include <utility>

#include "host/headless/HeadlessHost.h"
#include "runtime/Context.h"
#include "support/Exited.h"
#include "support/Printers.h"

namespace tb {

inline LiveCounts operator-(const LiveCounts& a, const LiveCounts& b) {
    return {a.regions - b.regions, a.dialogs - b.dialogs, a.windows - b.windows, a.ports - b.ports,
            a.fonts - b.fonts};
}

}  // namespace tb

namespace support {

template <class HostType = tb::HeadlessHost>
class TestContext {
  public:
    template <class... HostArguments>
    explicit TestContext(HostArguments&&... arguments)
        : context(std::make_unique<HostType>(std::forward<HostArguments>(arguments)...)),
          host(static_cast<HostType*>(&context.host())) {
        context.setExitHandler([](int status) { throw Exited{status}; });
        tb::setContext(&context);
    }
    ~TestContext() { tb::setContext(nullptr); }
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    // What is alive now that was not when the context was made: the toolbox counts what lives
    // in the whole process, a test's own ports included.
    tb::LiveCounts made() const { return context.live() - atStart; }

    tb::Context context;
    HostType* host;
    const tb::LiveCounts atStart = context.live();
};

}  // namespace support

namespace tb {

inline std::ostream& operator<<(std::ostream& os, const LiveCounts& c) {
    return os << "{regions " << c.regions << ", dialogs " << c.dialogs << ", windows " << c.windows
              << ", ports " << c.ports << ", fonts " << c.fonts << '}';
}

}  // namespace tb
