#include "SmallFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace tb {

namespace {

Failure tooLarge(std::size_t mostBytes) {
    return Failure{"is larger than " + std::to_string(mostBytes / 1024) +
                   " KiB; resource files are small"};
}

}  // namespace

#ifdef _WIN32

namespace {

// Why a Windows call failed, worded as the C library words the same faults elsewhere, so that
// the user reads the same line on every system.
Failure lastError() {
    const DWORD error = GetLastError();
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return Failure{"cannot be read: No such file or directory"};
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return Failure{"cannot be read: Permission denied"};
        default:
            break;
    }
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string why(text, length);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.'))
        why.pop_back();
    if (why.empty())
        why = "system error " + std::to_string(error);
    return Failure{"cannot be read: " + why};
}

// Closes the handle it holds.
struct Handle {
    HANDLE handle;
    ~Handle() { CloseHandle(handle); }
};

}  // namespace

Result<std::string> readSmallFile(const std::filesystem::path& file, std::size_t mostBytes) {
    // A pipe or a device (CON, NUL, COM1) could wait for ever or never end, so anything but a
    // file on a disk is refused. The opened handle is what is checked, so the file checked is
    // the file read. Opening a pipe whose server is busy fails at once instead of waiting.
    const HANDLE opened =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        // A folder cannot be opened as a file at all: its attributes say better what it is.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(file.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return Failure{"cannot be read: it is a directory"};
        SetLastError(error);
        return lastError();
    }
    const Handle in{opened};
    if (GetFileType(in.handle) != FILE_TYPE_DISK)
        return Failure{"cannot be read: not a regular file"};

    std::string bytes;
    char chunk[8192];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in.handle, chunk, sizeof chunk, &n, nullptr))
            return lastError();
        if (n == 0)
            break;
        bytes.append(chunk, n);
        if (bytes.size() > mostBytes)
            return tooLarge(mostBytes);
    }
    return bytes;
}

#else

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
            return tooLarge(mostBytes);
        }
    }
    return bytes;
}

#endif

}  // namespace tb
