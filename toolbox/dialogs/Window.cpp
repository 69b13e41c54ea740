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
    followHost();
}

LocalPoint Window::toLocal(GlobalPoint global) const {
    const Box frame = hostWindow_->frame();
    return {global.x - frame.left, global.y - frame.top};
}

void Window::followHost() {
    const Box frame = hostWindow_->frame();
    port_.setGlobalOrigin(frame.left, frame.top);
}

}  // namespace tb
