// An event queue of the host's own on SDL's connection to the compositor, with the registry of
// globals read on it. The host's objects made from it get their events there, so that waiting
// for one of them never runs SDL's handlers and SDL's dispatching never runs the host's out of
// turn.
#pragma once

#include <wayland-client.h>

namespace tb {

class OwnQueue {
  public:
    explicit OwnQueue(wl_display* display)
        : display_(display),
          queue_(wl_display_create_queue(display)),
          wrapper_(static_cast<wl_display*>(wl_proxy_create_wrapper(display))) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    }
    ~OwnQueue() {
        if (registry_ != nullptr)
            wl_registry_destroy(registry_);
        wl_proxy_wrapper_destroy(wrapper_);
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }
    OwnQueue(const OwnQueue&) = delete;
    OwnQueue& operator=(const OwnQueue&) = delete;

    // Tells `listener` of every global and returns once it has been told of them all; false
    // when the connection has gone.
    bool readGlobals(const wl_registry_listener* listener, void* data) {
        registry_ = wl_display_get_registry(wrapper_);
        wl_registry_add_listener(registry_, listener, data);
        return wl_display_roundtrip_queue(display_, queue_) >= 0;
    }

    wl_event_queue* get() const { return queue_; }

  private:
    wl_display* display_;
    wl_event_queue* queue_;
    wl_display* wrapper_;
    wl_registry* registry_ = nullptr;
};

}  // namespace tb
