#include "SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tb {

namespace {

// What is wrong with a file that is not a regular file, or none when it is one.
const char* notRegular(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return nullptr;
    return S_ISDIR(status.st_mode) ? "cannot be read: it is a directory"
                                   : "cannot be read: not a regular file";
}

// Closes the descriptor it holds.
struct Descriptor {
    int fd;
    ~Descriptor() { close(fd); }
};

Failure lastError() {
    return Failure{std::string("cannot be read: ") + std::strerror(errno)};
}

}  // namespace

Result<std::string> readSmallFile(const std::filesystem::path& file, std::size_t mostBytes) {
    // Reading a FIFO, a device or a socket could wait for ever or never end, so anything but
    // a regular file is refused. The opened descriptor is what is checked, so the file checked
    // is the file read; opening without blocking keeps a FIFO from waiting for a writer.
    int opened;
    do {
        opened = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (opened == -1 && errno == EINTR);
    struct stat status {};
    if (opened == -1) {
        // A socket cannot be opened at all, nor a folder without permission: the path says
        // better what it is than the error does.
        const int error = errno;
        if (stat(file.c_str(), &status) == 0 && notRegular(status) != nullptr)
            return Failure{notRegular(status)};
        errno = error;
        return lastError();
    }
    const Descriptor in{opened};
    if (fstat(in.fd, &status) != 0)
        return lastError();
    if (notRegular(status) != nullptr)
        return Failure{notRegular(status)};
    // A regular file, read as usual from here on.
    const int flags = fcntl(in.fd, F_GETFL);
    if (flags == -1 || fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return lastError();

    std::string bytes;
    char chunk[8192];
    for (;;) {
        const ssize_t n = read(in.fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError();
        bytes.append(chunk, static_cast<std::size_t>(n));
        if (bytes.size() > mostBytes) {
            return Failure{"is larger than " + std::to_string(mostBytes / 1024) +
                           " KiB; resource files are small"};
        }
    }
    return bytes;
}

}  // namespace tb
