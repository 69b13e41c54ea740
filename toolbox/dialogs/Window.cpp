#include "Window.h"

#include <stdexcept>

namespace tb {

std::unique_ptr<HostWindow> Window::opened(Host& host, const WindowRequest& request) {
    std::unique_ptr<HostWindow> window = host.openWindow(request);
    if (!window)
        throw std::runtime_error("the host could not open a window");
    return window;
}

Window::Window(Host& host, const WindowRequest& request)
    : hostWindow_(opened(host, request)),
      port_(request.frame.width(), request.frame.height(), hostWindow_.get()) {
    port_.setGlobalOrigin(request.frame.left, request.frame.top);
}

GlobalPoint Window::toLocal(GlobalPoint global) const {
    return {global.x - port_.globalLeft(), global.y - port_.globalTop()};
}

}  // namespace tb
