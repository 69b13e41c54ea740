#include "Window.h"

#include <stdexcept>

namespace tb {

std::unique_ptr<HostWindow> Window::opened(Host& host, const WindowSpec& spec) {
    std::unique_ptr<HostWindow> window = host.openWindow(spec);
    if (!window)
        throw std::runtime_error("the host could not open a window");
    return window;
}

Window::Window(Host& host, const WindowSpec& spec)
    : hostWindow_(opened(host, spec)),
      port_(spec.frame.width(), spec.frame.height(), hostWindow_.get()) {
    port_.setGlobalOrigin(spec.frame.left, spec.frame.top);
}

GlobalPoint Window::toLocal(GlobalPoint global) const {
    return {global.x - port_.globalLeft(), global.y - port_.globalTop()};
}

}  // namespace tb
