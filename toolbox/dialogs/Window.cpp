/*
 * Sizes the port once from the host window's frame; position is read from that frame at each call.
 */
#include "Window.h"

namespace tb {

// hostWindow_ must stay declared before port_, whose initializer reads it after the move.
Window::Window(std::unique_ptr<HostWindow> opened)
    : hostWindow_(std::move(opened)),
      port_(hostWindow_->frame().width(), hostWindow_->frame().height(), hostWindow_.get()) {
    followHost();
}

// With the frame's left at 100, global x 130 gives 30; points left of the window go negative.
LocalPoint Window::toLocal(GlobalPoint global) const {
    const Box frame = hostWindow_->frame();
    return {global.x - frame.left, global.y - frame.top};
}

void Window::followHost() {
    const Box frame = hostWindow_->frame();
    port_.setGlobalOrigin(frame.left, frame.top);
}

}  // namespace tb
