#include "ProcessFaults.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tb {

#ifdef _WIN32

namespace {

// The program's name as its messages start with it: its file's name without ".exe". Found
// once, before anything needs it, so that a console event's thread only reads it.
char programNameText[MAX_PATH] = "program";

void findProgramName() {
    char file[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, file, sizeof file);
    if (length == 0 || length == sizeof file)
        return;
    const char* name = file;
    for (const char* c = file; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    std::string_view stem(name);
    if (stem.size() > 4 && _stricmp(name + stem.size() - 4, ".exe") == 0)
        stem.remove_suffix(4);
    const std::size_t n = std::min(stem.size(), sizeof programNameText - 1);
    std::memcpy(programNameText, stem.data(), n);
    programNameText[n] = '\0';
}

std::string_view programName() {
    return programNameText;
}

void writeError(const char* line, std::size_t length) {
    [[maybe_unused]] const int written = _write(2, line, static_cast<unsigned>(length));
}

// Whether the C library's descriptor `fd` leads anywhere.
bool isOpen(int fd) {
    return _get_osfhandle(fd) != -1;
}

// Puts NUL, Windows' /dev/null, on the closed descriptor `fd`.
bool fillWithNull(int fd) {
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened == -1)
        return false;
    const bool moved = opened == fd || _dup2(opened, fd) == 0;
    if (opened != fd)
        _close(opened);
    return moved;
}

// Windows has no signals: Ctrl+C in the console is SIGINT's counterpart, Ctrl+Break, closing
// the console and the session ending are SIGTERM's. Each runs on a thread of its own, while
// the program goes on, so the process ends from there at once.
BOOL WINAPI onConsoleEvent(DWORD event) {
    constexpr int kInterruptedStatus = 128 + 2;  // as SIGINT would give
    constexpr int kTerminatedStatus = 128 + 15;  // as SIGTERM would give
    switch (event) {
        case CTRL_C_EVENT:
            endProcess("interrupted", kInterruptedStatus);
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            endProcess("terminated", kTerminatedStatus);
        default:
            return FALSE;
    }
}

}  // namespace

void prepareProcess() noexcept {
    findProgramName();
    for (const int fd : {0, 1, 2}) {
        if (!isOpen(fd) && !fillWithNull(fd))
            endProcess("cannot open NUL for a closed standard stream", 1);
        // Text mode would turn each "\n" written into "\r\n", and a byte 26 read into the end.
        _setmode(fd, _O_BINARY);
    }
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // Started by a double click, the program has a console of its own that would only stand
    // empty beside its windows; started from a console, it shares that one and leaves it be.
    DWORD processes[2];
    if (GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1)
        ShowWindow(GetConsoleWindow(), SW_HIDE);
}

#else

namespace {

std::string_view programName() {
    return program_invocation_short_name;
}

void writeError(const char* line, std::size_t length) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
}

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

#endif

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
    append(programName());
    append(": ");
    append(message);
    line[length++] = '\n';
    writeError(line, length);
}

void tellUser(const std::string& message) noexcept {
    tellUser(message.c_str());
}

void endProcess(const char* message, int status) noexcept {
    tellUser(message);
    _exit(status);
}

}  // namespace tb
