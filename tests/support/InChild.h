// Runs part of a test in a child process of its own, for what a test process must not do to
// itself: close its standard streams, become another user, take a signal. The child gets a
// pipe to say things through and ten seconds to end.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace support {

struct ChildOutcome {
    std::string said;  // what the child wrote to its pipe
    bool exited = false;
    int status = -1;  // its exit status, when it exited
};

// Runs `body(fd)` in a child, `fd` being the pipe's writing end; the child ends with status 0
// after it, unless the body ends it otherwise.
template <class Body>
ChildOutcome inChild(Body body) {
    ChildOutcome outcome;
    int channel[2];
    if (::pipe(channel) != 0)
        return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(10);
        body(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    char chunk[256];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        outcome.said.append(chunk, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        outcome.exited = true;
        outcome.status = WEXITSTATUS(status);
    }
    return outcome;
}

// Writes `text` to `fd`; whether all of it went.
inline bool sendAll(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace support
