#include "ProcessSetup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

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

}  // namespace

void prepareStandardStreams() noexcept {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isOpen(fd) && !fillWithNull(fd)) {
            // Running on would let the next file or connection take the descriptor. Say so
            // where standard error still can, and end.
            constexpr char kLine[] = ": cannot open /dev/null for a closed standard stream\n";
            const char* name = program_invocation_short_name;
            [[maybe_unused]] ssize_t written = write(STDERR_FILENO, name, std::strlen(name));
            written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
            _exit(1);
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace tb
