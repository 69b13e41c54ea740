// How a host ends the process after a fault it cannot recover from.
#pragma once

#include <cstdlib>

namespace tb {

// `message` is one line without the program's name or a newline. It may be called from inside
// the window system's library and from signal handlers, so it must be async-signal-safe, and
// it must not return.
using FatalHandler = void (*)(const char* message, int status);
// Tells the user something and lets the program go on; the same rules for `message`.
using WarningHandler = void (*)(const char* message);

// Ends the process through `onFatal`, and at once should the handler return, which breaks its
// promise. Async-signal-safe as the handler is.
[[noreturn]] inline void endWith(FatalHandler onFatal, const char* message, int status) {
    if (onFatal != nullptr)
        onFatal(message, status);
    std::_Exit(status);
}

// What a host is given to report its faults with.
struct FaultHandlers {
    FatalHandler onFatal = nullptr;
    WarningHandler onWarning = nullptr;
};

// Exit statuses of the faults the hosts report.
inline constexpr int kNoDisplayStatus = 1;
inline constexpr int kDisplayLostStatus = 1;

}  // namespace tb
