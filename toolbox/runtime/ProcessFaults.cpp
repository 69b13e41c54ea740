#include "ProcessFaults.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tb {

namespace {

bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Puts /dev/null on the closed descriptor `fd`. The lower standard descriptors are open by
// now, so open() gives `fd` itself unless something else is missing; dup2 covers that.
bool fillWithNull(int fd) {
    int opened;
    do {
        opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    } while (opened == -1 && errno == EINTR);
    if (opened == -1)
        return false;
    if (opened == fd)
        return true;
    const bool moved = dup2(opened, fd) == fd;
    close(opened);
    return moved;
}

void onSignal(int signal) {
    endProcess(signal == SIGINT ? "interrupted" : "terminated", 128 + signal);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void prepareProcess() noexcept {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Running on would let the next file or connection take the descriptor. Say so where
        // standard error still can, and end.
        if (!isOpen(fd) && !fillWithNull(fd))
            endProcess("cannot open /dev/null for a closed standard stream", 1);
    }
    handle(SIGPIPE, SIG_IGN);
    handle(SIGINT, onSignal);
    handle(SIGTERM, onSignal);
}

void tellUser(const char* message) noexcept {
    // Built in place, with async-signal-safe calls only: signal handlers and the window
    // system's fault handlers say things too.
    char line[512];
    std::size_t length = 0;
    const auto append = [&](std::string_view part) {
        const std::size_t n = std::min(part.size(), sizeof line - 1 - length);
        std::memcpy(line + length, part.data(), n);
        length += n;
    };
    append(program_invocation_short_name);
    append(": ");
    append(message);
    line[length++] = '\n';
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
}

void tellUser(const std::string& message) noexcept {
    tellUser(message.c_str());
}

void endProcess(const char* message, int status) noexcept {
    tellUser(message);
    _exit(status);
}

}  // namespace tb
