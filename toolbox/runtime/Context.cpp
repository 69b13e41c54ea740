#include "Context.h"

#include <cstdlib>

#include "dialogs/Dialog.h"

namespace tb {

Context::Context(std::unique_ptr<Host> host)
    : exit([](int status) { std::exit(status); }), host_(std::move(host)) {}

Context::~Context() {
    while (!dialogs.empty()) {
        delete dialogs.back();
        dialogs.pop_back();
    }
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

}  // namespace

Context& context() {
    if (current == nullptr) {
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
