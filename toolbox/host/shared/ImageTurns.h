// Which of a window's images a flush goes to. A window system reads an image for a while after
// it is sent (an X server until it has handled the request that sent it, a Wayland compositor
// until it releases the buffer), and the port's next step must not be converted into an image
// being read: the images take turns. A flush goes to the image shown last when the window
// system has done with it, since it lacks nothing, and otherwise to another that is free; when
// all are being read, it waits for the one sent longest ago. The image shown last holds all
// that was shown, so a repair sends it again.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/Geometry.h"

namespace tb {

class ImageTurns {
  public:
    explicit ImageTurns(int images)
        : read_(static_cast<std::size_t>(images > 0 ? images : 1), false),
          shown_(static_cast<int>(read_.size()) - 1) {}

    int images() const { return static_cast<int>(read_.size()); }

    // An image the window system is not reading, the one shown last first; none while it
    // reads them all.
    std::optional<int> free() const {
        for (int k = 0; k < images(); ++k) {
            const int i = (shown_ + k) % images();
            if (!beingRead(i))
                return i;
        }
        return std::nullopt;
    }

    // The image the next flush goes to, once it is free: while the window system reads them
    // all, `waitFor(i)` is called with the image sent longest ago (the one after the image
    // shown last), and returns once the window system has said it has done with one
    // (released).
    template <class WaitFor>
    int take(WaitFor&& waitFor) {
        for (;;) {
            if (const std::optional<int> i = free())
                return *i;
            waitFor((shown_ + 1) % images());
        }
    }

    // Image i was sent to be shown: it is the one shown now, and is being read.
    void sent(int i) {
        shown_ = i;
        read_[static_cast<std::size_t>(i)] = true;
    }
    // The window system has done with image i.
    void released(int i) { read_[static_cast<std::size_t>(i)] = false; }

    bool beingRead(int i) const { return read_[static_cast<std::size_t>(i)]; }
    // The image shown last, which holds all that was shown.
    int shown() const { return shown_; }

  private:
    std::vector<bool> read_;  // by image: being read by the window system
    int shown_;
};

// Hands `use` each of the port's `areas` in a window's device pixels, `scale` of them a side
// for each port pixel, cut to `limit`; areas left empty are left out.
template <class Use>
void forEachDeviceArea(const std::vector<Box>& areas, int scale, const Box& limit, Use&& use) {
    for (const Box& a : areas) {
        const Box b = intersect(
            Box::ltrb(a.left * scale, a.top * scale, a.right * scale, a.bottom * scale), limit);
        if (!b.empty())
            use(b);
    }
}

}  // namespace tb
