/*
 * Gathers left-button presses and releases from a pointer whose events wait on a queue apart from
 * SDL's. open() binds a seat and asks it for the pointer; after that no handler runs until
 * takeChanges() dispatches the queue. Enter and motion events then update the last position, and a
 * button event, which carries none itself, is recorded with it.
 */
#include "WaylandButton.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cerrno>
#include <string_view>

#include "host/wayland/OwnQueue.h"

namespace tb {

namespace {

class Button final : public WaylandButton {
  public:
    explicit Button(wl_display* display) : display_(display), queue_(display) {}

    // Either may still be null, when open() stopped early.
    ~Button() override {
        if (pointer_ != nullptr)
            wl_pointer_destroy(pointer_);
        if (seat_ != nullptr)
            wl_seat_destroy(seat_);
    }

    bool open() {
        if (!queue_.readGlobals(&registryListener, this) || seat_ == nullptr)
            return false;
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &pointerListener, this);
        // EAGAIN means the socket is full: the requests stay buffered for a later flush, so this
        // is no failure.
        return wl_display_flush(display_) >= 0 || errno == EAGAIN;
    }

    // Clearing first means each change is returned once. The dispatch runs the handlers below,
    // which refill the list, and reads nothing from the socket.
    std::vector<ButtonChange> takeChanges() override {
        changes_.clear();
        wl_display_dispatch_queue_pending(display_, queue_.get());
        return changes_;
    }

  private:
    void at(wl_fixed_t x, wl_fixed_t y) {
        // Fixed-point values count 256 to a unit and the fraction is dropped: 2688, which is 10.5,
        // becomes 10.
        x_ = wl_fixed_to_int(x);
        y_ = wl_fixed_to_int(y);
    }

    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t) {
        auto* self = static_cast<Button*>(data);
        // The first seat announced is kept and later ones are passed over.
        if (self->seat_ == nullptr && std::string_view(interface) == wl_seat_interface.name) {
            // Version 1: the pointer then sends enter, leave, motion, button and axis alone.
            self->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        }
    }
    static void onGlobalGone(void*, wl_registry*, uint32_t) {}
    static void onEnter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x,
                        wl_fixed_t y) {
        static_cast<Button*>(data)->at(x, y);
    }
    static void onLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
    static void onMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        static_cast<Button*>(data)->at(x, y);
    }
    static void onButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                         uint32_t state) {
        auto* self = static_cast<Button*>(data);
        if (button == BTN_LEFT)
            self->changes_.push_back(
                {state == WL_POINTER_BUTTON_STATE_PRESSED, self->x_, self->y_});
    }
    // Version 1 does send axis, and libwayland aborts on an event with a null handler, so even an
    // ignored one needs a function.
    static void onAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void onFrame(void*, wl_pointer*) {}
    static void onAxisSource(void*, wl_pointer*, uint32_t) {}
    static void onAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void onAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

    static constexpr wl_registry_listener registryListener = {onGlobal, onGlobalGone};
    // Matched to the events by position, so the order must stay that of wl_pointer_listener.
    static constexpr wl_pointer_listener pointerListener = {
        onEnter, onLeave,      onMotion,   onButton,       onAxis,
        onFrame, onAxisSource, onAxisStop, onAxisDiscrete, onAxisValue120};

    wl_display* display_;
    OwnQueue queue_;  // destroyed after the objects made from it
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    int x_ = 0, y_ = 0;
    std::vector<ButtonChange> changes_;
};

}  // namespace

std::unique_ptr<WaylandButton> makeWaylandButton(void* display) {
    // The listeners hold this object's address, so it must not move once open() has run.
    auto button = std::make_unique<Button>(static_cast<wl_display*>(display));
    if (!button->open())
        return nullptr;
    return button;
}

}  // namespace tb
