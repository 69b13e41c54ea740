// The counting screen elastrack-bench puts between the port and its window: what it counts per
// present, and that the window behind it sees exactly what it would see without it.
#include "CountingScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Port.h"
#include "host/HeadlessHost.h"

namespace {

using bench::CountingScreen;
using bench::PresentCount;

struct Stage {
    tb::HeadlessHost host;
    std::unique_ptr<tb::HostWindow> window = host.openWindow({"counted", {0, 0, 64, 48}});
    CountingScreen screen{window.get()};
    tb::Port port{64, 48, &screen};

    Stage() { port.repaint(port.visibleRegion()); }
    const tb::PixelBuffer& shown() const {
        return static_cast<tb::HeadlessWindow&>(*window).shown();
    }
};

TEST(CountingScreenTest, CountsSentAndChangedPixelsPerPresent) {
    Stage s;
    s.screen.startCounting(s.port.pixels());
    // 1: a 10x10 box turns black. 2: the same box again: sent, nothing changes. 3: a box that
    // half overlaps it turns black: only its new half changes. 4: nothing to send.
    const tb::Box first{4, 4, 14, 14}, second{9, 4, 19, 14};
    s.port.fillBox(first, tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    s.port.fillBox(first, tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    s.port.fillBox(second, tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    s.port.flush(s.port.visibleRegion());
    const std::vector<PresentCount> counts = s.screen.stopCounting();

    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].changed, 100);
    EXPECT_EQ(counts[1].changed, 0);
    EXPECT_EQ(counts[2].changed, 50);
    EXPECT_EQ(counts[3].changed, 0);
    EXPECT_EQ(counts[3].sent, 0);
    EXPECT_EQ(counts[3].boxes, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(counts[i].sent, 100) << "present " << i;
        EXPECT_GE(counts[i].boxes, 1) << "present " << i;
    }
    // The window behind it was shown everything.
    EXPECT_EQ(s.shown(), s.port.pixels());
}

TEST(CountingScreenTest, ExclusiveOrDrawnTwiceChangesNothing) {
    Stage s;
    s.screen.startCounting(s.port.pixels());
    s.port.pen().mode = tb::TransferMode::Xor;
    const tb::Rect band{5, 5, 40, 60};  // top, left, bottom, right
    s.port.frameRect(band);
    s.port.flush(s.port.visibleRegion());
    s.port.frameRect(band);
    s.port.flush(s.port.visibleRegion());
    const std::vector<PresentCount> counts = s.screen.stopCounting();

    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[0].changed, 0);
    // The second present undoes exactly the first.
    EXPECT_EQ(counts[1].changed, counts[0].changed);
    EXPECT_EQ(s.shown(), tb::PixelBuffer(64, 48));
}

TEST(CountingScreenTest, NotesNothingWhileNotCounting) {
    Stage s;
    s.port.fillBox({0, 0, 8, 8}, tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    EXPECT_TRUE(s.screen.stopCounting().empty());
    EXPECT_EQ(s.shown(), s.port.pixels());
}

// A screen whose memory the port draws in, as the window host's shared images are.
class SharedScreen : public tb::Screen {
  public:
    void present(const tb::PixelBuffer& pixels, const std::vector<tb::Box>&) override {
        presentedFrom = pixels.row(0);
    }
    tb::Pixel* sharedPixels(int width, int height) override {
        memory.assign(static_cast<std::size_t>(width) * height, 0);
        return memory.data();
    }
    void beforeWriting() override { ++writesAnnounced; }

    std::vector<tb::Pixel> memory;
    const tb::Pixel* presentedFrom = nullptr;
    int writesAnnounced = 0;
};

TEST(CountingScreenTest, ForwardsSharedPixelsAndCountsAgainstItsOwnCopy) {
    SharedScreen inner;
    CountingScreen screen(&inner);
    tb::Port port(32, 16, &screen);
    ASSERT_EQ(port.pixels().row(0), inner.memory.data());
    screen.startCounting(port.pixels());
    port.fillBox({0, 0, 4, 2}, tb::kBlack);
    port.flush(port.visibleRegion());
    port.fillBox({0, 0, 4, 2}, tb::kWhite);
    port.flush(port.visibleRegion());
    const std::vector<PresentCount> counts = screen.stopCounting();

    EXPECT_GT(inner.writesAnnounced, 0);
    EXPECT_EQ(inner.presentedFrom, inner.memory.data());
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].changed, 8);
    EXPECT_EQ(counts[1].changed, 8);
}

}  // namespace
