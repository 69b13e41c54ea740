#include "Context.h"

#include <unistd.h>

#include <cstdlib>

#include "dialogs/Dialog.h"
#include "text/Font.h"

namespace tb {

Context::Context(std::unique_ptr<Host> host)
    : exit([](int status) { std::exit(status); }), host_(std::move(host)) {}

Context::~Context() {
    while (!dialogs.empty()) {
        delete dialogs.back();
        dialogs.pop_back();
    }
}

LiveCounts Context::live() const {
    return {liveRegions, Counted<Dialog>::live(), Counted<Window>::live(), Counted<Port>::live(),
            Counted<Font>::live()};
}

Window* Context::windowOf(const Port* port) const {
    for (Dialog* d : dialogs) {
        if (&d->window().port() == port)
            return &d->window();
    }
    return nullptr;
}

namespace {

Context* current = nullptr;

// Set by the program's start-up code (ProgramStart.cpp) before main runs.
bool programStarted = false;

[[noreturn]] void noContext() {
    constexpr char kLine[] =
        "no toolbox context: make a tb::Context and pass it to tb::setContext before any call "
        "(a program links the toolbox's start-up, tb_program_start, for its default one)\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    std::abort();
}

}  // namespace

void startProgram() {
    programStarted = true;
}

Context& context() {
    if (current == nullptr) {
        if (!programStarted)
            noContext();
        // Lives until the process ends: ExitToShell leaves through it.
        static Context made(makeDefaultHost());
        current = &made;
    }
    return *current;
}

void setContext(Context* c) {
    current = c;
}

}  // namespace tb
