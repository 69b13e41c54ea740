// The default host makes the process's standard streams safe before it opens anything, and
// makes SIGINT and SIGTERM end the process with one line, whatever the host.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "runtime/Context.h"
#include "runtime/ProcessFaults.h"
#include "support/CapturedStream.h"
#ifndef _WIN32
#include "support/InChild.h"
#endif

namespace {

#ifdef _WIN32
// Windows has no fork to try this in a child: the test program's own standard input, which
// nothing here reads, is the one closed. Console events are the program's end-to-end tests'
// (tests/windows): Wine turns SIGINT into Ctrl+C.
TEST(ProcessFaults, AClosedStandardStreamIsOpenedOnNulAndEveryOneIsBinary) {
    ASSERT_EQ(::_close(0), 0);
    tb::prepareProcess();
    const auto input = reinterpret_cast<HANDLE>(::_get_osfhandle(0));
    ASSERT_NE(input, INVALID_HANDLE_VALUE) << "standard input is still closed";
    EXPECT_EQ(GetFileType(input), static_cast<DWORD>(FILE_TYPE_CHAR)) << "not NUL";
    for (const int fd : {0, 1, 2})
        EXPECT_EQ(::_setmode(fd, _O_BINARY), _O_BINARY)
            << "descriptor " << fd << " was in text mode";
}

TEST(ProcessFaults, TheLineNamesTheProgramWithoutItsExeAndEndsInOneNewline) {
    tb::prepareProcess();
    support::CapturedStream err(2);
    tb::tellUser("a line");
    EXPECT_EQ(err.text(), "runtime-tests: a line\n");
}
#else
// What is wrong with descriptor `fd`, which should be /dev/null open for `access`, or "".
std::string notNull(int fd, int access, const struct stat& null) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return "descriptor " + std::to_string(fd) + " is closed; ";
    const int flags = ::fcntl(fd, F_GETFL);
    if (!S_ISCHR(status.st_mode) || status.st_rdev != null.st_rdev)
        return "descriptor " + std::to_string(fd) + " is not /dev/null; ";
    if (flags == -1 || (flags & O_ACCMODE) != access)
        return "descriptor " + std::to_string(fd) + " is open for the wrong use; ";
    return "";
}

// Runs the default context's set-up in a child process started with the descriptors in
// `closed` closed; returns what the child found wrong after it, "" when nothing.
std::string problemsAfterSetUp(std::initializer_list<int> closed) {
    struct stat null {};
    if (::stat("/dev/null", &null) != 0)
        return "no /dev/null";
    const support::ChildOutcome child = support::inChild([&](int fd) {
        // The descriptors left open must stay as they are.
        struct stat before[3]{};
        for (int d = 0; d < 3; ++d)
            ::fstat(d, &before[d]);
        for (const int d : closed)
            ::close(d);
        ::setenv("TOOLBOX_HOST", "headless", 1);
        const std::unique_ptr<tb::Host> host = tb::makeDefaultHost();

        std::string problems;
        for (int d = 0; d < 3; ++d) {
            struct stat after {};
            if (std::find(closed.begin(), closed.end(), d) != closed.end()) {
                problems += notNull(d, d == STDIN_FILENO ? O_RDONLY : O_WRONLY, null);
            } else if (::fstat(d, &after) != 0 || after.st_ino != before[d].st_ino ||
                       after.st_dev != before[d].st_dev) {
                problems += "descriptor " + std::to_string(d) + " was changed; ";
            }
        }
        struct sigaction pipeAction {};
        ::sigaction(SIGPIPE, nullptr, &pipeAction);
        if (pipeAction.sa_handler != SIG_IGN)
            problems += "SIGPIPE is not ignored; ";
        ::_exit(support::sendAll(fd, problems) ? 0 : 1);
    });
    return child.exited && child.status == 0 ? child.said : child.said + "(the child failed)";
}

TEST(ProcessFaults, ClosedStandardDescriptorsAreOpenedOnDevNullAndSigpipeIgnored) {
    EXPECT_EQ(problemsAfterSetUp({STDIN_FILENO, STDERR_FILENO}), "");
    EXPECT_EQ(problemsAfterSetUp({STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}), "");
    EXPECT_EQ(problemsAfterSetUp({STDOUT_FILENO}), "");
}

// A headless run ends on SIGINT and SIGTERM as a windowed one does.
TEST(ProcessFaults, InterruptAndTerminateEndAHeadlessRunWithOneLine) {
    const struct {
        int signal;
        const char* said;
    } cases[] = {{SIGINT, "interrupted"}, {SIGTERM, "terminated"}};
    for (const auto& c : cases) {
        const support::ChildOutcome child = support::inChild([&](int fd) {
            ::dup2(fd, STDERR_FILENO);
            ::setenv("TOOLBOX_HOST", "headless", 1);
            const std::unique_ptr<tb::Host> host = tb::makeDefaultHost();
            ::raise(c.signal);
        });
        ASSERT_TRUE(child.exited) << c.said;
        EXPECT_EQ(child.status, 128 + c.signal);
        EXPECT_EQ(child.said, std::string(program_invocation_short_name) + ": " + c.said + "\n");
    }
}

// Using the toolbox before a context is made is a programming error, said as such.
#endif

TEST(ProcessFaults, TheToolboxWithoutAContextSaysWhatToCall) {
    tb::setContext(nullptr);
    EXPECT_DEATH(tb::context(),
                 "no toolbox context: make a tb::Context and pass it to tb::setContext");
}

}  // namespace
