#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Context.h"
#include "host/HeadlessHost.h"
#ifdef __EMSCRIPTEN__
#include "host/BrowserHost.h"
#else
#include "host/SdlHost.h"
#endif

namespace tb {

#ifndef __EMSCRIPTEN__
namespace {

// Prints "program: message" as one line on standard error and ends the process at once. The
// host calls it from signal handlers too, so it builds the line in place and uses only
// async-signal-safe calls.
[[noreturn]] void reportFatal(const char* message, int status) {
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
    // Nothing is left to do if standard error is gone.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
    _exit(status);
}

}  // namespace
#endif

std::unique_ptr<Host> makeDefaultHost() {
    const char* choice = std::getenv("TOOLBOX_HOST");
    if (choice != nullptr && std::string_view(choice) == "headless") {
        return std::make_unique<HeadlessHost>();
    }
#ifdef __EMSCRIPTEN__
    return std::make_unique<BrowserHost>();
#else
    return std::make_unique<SdlHost>(reportFatal);
#endif
}

}  // namespace tb
