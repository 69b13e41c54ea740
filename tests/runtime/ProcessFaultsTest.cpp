// The default host makes the process's standard streams safe before it opens anything, and
// makes SIGINT and SIGTERM end the process with one line, whatever the host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "runtime/Context.h"

namespace {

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
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(10);
        // The descriptors left open must stay as they are.
        struct stat before[3]{};
        for (int fd = 0; fd < 3; ++fd)
            ::fstat(fd, &before[fd]);
        for (const int fd : closed)
            ::close(fd);
        ::setenv("TOOLBOX_HOST", "headless", 1);
        const std::unique_ptr<tb::Host> host = tb::makeDefaultHost();

        std::string problems;
        for (int fd = 0; fd < 3; ++fd) {
            struct stat after {};
            if (std::find(closed.begin(), closed.end(), fd) != closed.end()) {
                problems += notNull(fd, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, null);
            } else if (::fstat(fd, &after) != 0 || after.st_ino != before[fd].st_ino ||
                       after.st_dev != before[fd].st_dev) {
                problems += "descriptor " + std::to_string(fd) + " was changed; ";
            }
        }
        struct sigaction pipeAction {};
        ::sigaction(SIGPIPE, nullptr, &pipeAction);
        if (pipeAction.sa_handler != SIG_IGN)
            problems += "SIGPIPE is not ignored; ";
        const bool sent = ::write(channel[1], problems.data(), problems.size()) ==
                          static_cast<ssize_t>(problems.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0)
        said += "(the child failed)";
    return said;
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
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(channel[1], STDERR_FILENO);
            ::close(channel[0]);
            ::alarm(10);
            ::setenv("TOOLBOX_HOST", "headless", 1);
            const std::unique_ptr<tb::Host> host = tb::makeDefaultHost();
            ::raise(c.signal);
            ::_exit(0);
        }
        ::close(channel[1]);
        std::string said;
        char chunk[256];
        for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
            said.append(chunk, static_cast<std::size_t>(n));
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.said;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        EXPECT_EQ(said, std::string(program_invocation_short_name) + ": " + c.said + "\n");
    }
}

// Using the toolbox before a context is made is a programming error, said as such.
TEST(ProcessFaults, TheToolboxWithoutAContextSaysWhatToCall) {
    tb::setContext(nullptr);
    EXPECT_DEATH(tb::context(),
                 "no toolbox context: make a tb::Context and pass it to tb::setContext");
}

}  // namespace
