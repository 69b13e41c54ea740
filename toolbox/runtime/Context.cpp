/*
 * Keeps one context's open dialogs as an owning stack, back of the vector front-most, and picks
 * the context the toolbox calls act on. Lookups by dialog or port compare addresses along that
 * stack. A context given to setContext wins; without one, context() builds the default, but only
 * after startProgram has run.
 */
#include "Context.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "dialogs/Dialog.h"
#include "text/Font.h"

namespace tb {

Context::Context(std::unique_ptr<Host> host)
    : host_(std::move(host)), exit_([](int status) { std::exit(status); }) {}

Context::~Context() {
    // Popping one by one fixes the order, which the vector's own destructor leaves open.
    while (!dialogs_.empty())
        dialogs_.pop_back();
}

Dialog& Context::openDialog(std::unique_ptr<Dialog> dialog) {
    dialogs_.push_back(std::move(dialog));
    return *dialogs_.back();
}

bool Context::disposeDialog(const Dialog* dialog) {
    const auto open = std::find_if(dialogs_.begin(), dialogs_.end(),
                                   [dialog](const auto& d) { return d.get() == dialog; });
    if (dialog == nullptr || open == dialogs_.end())
        return false;
    // Must come before the erase, which frees the window and would leave currentPort_ dangling.
    if (currentPort_ == &(*open)->window().port())
        currentPort_ = nullptr;
    dialogs_.erase(open);
    return true;
}

Window* Context::windowOf(const Port* port) const {
    for (const auto& d : dialogs_) {
        if (&d->window().port() == port)
            return &d->window();
    }
    return nullptr;
}

LiveCounts Context::live() const {
    // Only regions are counted per context; the other counts come from static counters.
    return {liveRegions_, Counted<Dialog>::live(), Counted<Window>::live(), Counted<Port>::live(),
            Counted<Font>::live()};
}

void Context::exit(int status) {
    exit_(status);
    // A handler that returns breaks its promise; end the process all the same.
    std::_Exit(status);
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
