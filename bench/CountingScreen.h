// A screen between a port and the window it presents to, for elastrack-bench: it forwards
// everything to the window and, while counting, notes for every present how many pixels were
// sent, in how many boxes, and how many of them really changed on the screen since the last
// present.
//
// Changes are found by comparing the areas sent against a copy of what was last shown. Only the
// areas sent are compared, since a pixel outside them is by definition still what the screen
// showed before. While not counting, a present costs one test more than the window's own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/PixelBuffer.h"
#include "core/Screen.h"

namespace bench {

struct PresentCount {
    std::int64_t changed = 0;  // pixels whose value differs from what the screen showed
    std::int64_t sent = 0;     // pixels in the areas given
    int boxes = 0;             // areas given
};

class CountingScreen : public tb::Screen {
  public:
    // `inner` outlives this screen; it may be null (nothing is shown, counts still work).
    explicit CountingScreen(tb::Screen* inner) : inner_(inner) {}

    // Starts noting presents. The copy of what is shown is kept up to date only while
    // counting, so counting should start on a screen that has been shown in full since, or
    // with `shown` holding what it shows.
    void startCounting(const tb::PixelBuffer& shown) {
        shown_ = shown;
        counts_.clear();
        counting_ = true;
    }
    // Stops noting and hands over what was noted, one entry per present, in order.
    std::vector<PresentCount> stopCounting() {
        counting_ = false;
        return std::move(counts_);
    }

    void present(const tb::PixelBuffer& pixels, const std::vector<tb::Box>& areas) override {
        if (counting_)
            count(pixels, areas);
        if (inner_ != nullptr)
            inner_->present(pixels, areas);
    }
    // The window's own shape for the areas of a flush, so that the port sends what it would
    // send without this screen in between.
    tb::SendShape sendShape() const override {
        return inner_ != nullptr ? inner_->sendShape() : tb::SendShape{};
    }
    // And the window's memory, so that the port draws where it would draw without it.
    tb::Pixel* drawingMemory(int width, int height) override {
        return inner_ != nullptr ? inner_->drawingMemory(width, height) : nullptr;
    }

  private:
    void count(const tb::PixelBuffer& pixels, const std::vector<tb::Box>& areas) {
        if (shown_.width() != pixels.width() || shown_.height() != pixels.height())
            shown_ = tb::PixelBuffer(pixels.width(), pixels.height());
        PresentCount c;
        for (const tb::Box& given : areas) {
            const tb::Box area = tb::intersect(given, pixels.bounds());
            if (area.empty())
                continue;
            ++c.boxes;
            c.sent += area.area();
            for (int y = area.top; y < area.bottom; ++y) {
                const tb::Pixel* now = pixels.row(y);
                tb::Pixel* before = shown_.row(y);
                for (int x = area.left; x < area.right; ++x) {
                    c.changed += now[x] != before[x];
                    before[x] = now[x];
                }
            }
        }
        counts_.push_back(c);
    }

    tb::Screen* inner_;
    bool counting_ = false;
    tb::PixelBuffer shown_;
    std::vector<PresentCount> counts_;
};

}  // namespace bench
