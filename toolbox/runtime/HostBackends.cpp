#include "HostBackends.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/HeadlessHost.h"
#ifdef TB_HOST_BROWSER
#include "host/browser/BrowserHost.h"
#endif
#ifdef TB_HOST_X11
#include "host/x11/X11Host.h"
#endif
#ifdef TB_HOST_WAYLAND
#include "host/wayland/WaylandHost.h"
#endif
#ifdef TB_HOST_WIN32
#include "host/win32/Win32Host.h"
#endif

namespace tb {

namespace {

[[maybe_unused]] bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool onlyWhenNamed() {
    return false;
}

[[maybe_unused]] bool always() {
    return true;
}

Result<std::unique_ptr<Host>> openHeadless(const FaultHandlers&) {
    return std::unique_ptr<Host>(std::make_unique<HeadlessHost>());
}

#ifdef TB_HOST_BROWSER
Result<std::unique_ptr<Host>> openBrowser(const FaultHandlers&) {
    return std::unique_ptr<Host>(std::make_unique<BrowserHost>());
}
#endif
#ifdef TB_HOST_WIN32
Result<std::unique_ptr<Host>> openWin32(const FaultHandlers& faults) {
    return Win32Host::open(faults);
}
#endif

// In the order they are tried. A backend's entry is there where its library is built (its
// TB_HOST_ definition). Where X11 and Wayland are both offered (a Wayland desktop with
// XWayland), X11 comes first, so that the program runs as it does on plain X11.
const HostBackend kBackends[] = {
#ifdef TB_HOST_BROWSER
    {"browser", always, nullptr, openBrowser},
#endif
#ifdef TB_HOST_X11
    {"x11", [] { return named("DISPLAY"); }, "DISPLAY", openX11Host},
#endif
#ifdef TB_HOST_WAYLAND
    {"wayland", [] { return named("WAYLAND_DISPLAY"); }, "WAYLAND_DISPLAY", openWaylandHost},
#endif
#ifdef TB_HOST_WIN32
    // Windows always has its desktop; whether windows can be made there is known on opening.
    {"win32", always, nullptr, openWin32},
#endif
    {"headless", onlyWhenNamed, nullptr, openHeadless},
};

// "A is not set", "neither A nor B is set", "none of A, B nor C is set".
std::string noneSet(const std::vector<std::string_view>& needs) {
    std::string line;
    for (std::size_t i = 0; i < needs.size(); ++i) {
        if (i > 0)
            line += i + 1 == needs.size() ? " nor " : ", ";
        line += needs[i];
    }
    if (needs.size() == 1)
        return line + " is not set";
    return (needs.size() == 2 ? "neither " : "none of ") + line + " is set";
}

}  // namespace

std::span<const HostBackend> hostBackends() {
    return kBackends;
}

Result<std::unique_ptr<Host>> openHost(std::span<const HostBackend> backends, const char* named,
                                       const FaultHandlers& faults) {
    if (named != nullptr && *named != '\0') {
        std::string names;
        for (const HostBackend& b : backends) {
            if (std::string_view(b.name) == named)
                return b.open(faults);
            names += names.empty() ? "" : ", ";
            names += b.name;
        }
        return Failure{std::string("TOOLBOX_HOST is \"") + named +
                       "\", which names no host here (" + names + ")"};
    }
    std::vector<std::string_view> needs;
    std::optional<Failure> first;
    for (const HostBackend& b : backends) {
        if (!b.available()) {
            if (b.needs != nullptr)
                needs.push_back(b.needs);
            continue;
        }
        Result<std::unique_ptr<Host>> host = b.open(faults);
        if (host)
            return host;
        if (!first)
            first = Failure{host.error()};
    }
    if (first)
        return *first;
    if (needs.empty())
        return Failure{"cannot open the display: no host can run here"};
    return Failure{"cannot open the display: " + noneSet(needs)};
}

}  // namespace tb
