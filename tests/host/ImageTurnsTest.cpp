// Which image a window's flush goes to, and what is sent, without a display: the bookkeeping
// the X11 and Wayland surfaces share.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "host/shared/ImageTurns.h"
#include "support/Printers.h"

namespace {

using tb::Box;
using tb::ImageTurns;

// Takes the next image as a surface does, noting what it waited for. The window system is
// done with an image once waited for (as an X server that has handled the request), unless it
// holds on to it; a take that waits more than a few times would wait for ever.
struct Window {
    explicit Window(int images) : turns(images) {}

    ImageTurns turns;
    std::vector<int> waitedFor;
    bool holdsOn = false;

    int take() {
        return turns.take([&](int i) {
            if (waitedFor.size() > 8)
                throw std::runtime_error("still waiting");
            waitedFor.push_back(i);
            if (!holdsOn)
                turns.released(i);
        });
    }
    // Takes the next image and sends it.
    int flush() {
        const int i = take();
        turns.sent(i);
        return i;
    }
};

TEST(ImageTurns, ImagesTakeTurnsWhileTheWindowSystemReadsThem) {
    Window w(2);
    const int first = w.flush();
    const int second = w.flush();
    EXPECT_NE(first, second) << "the image just sent is still being read";
    EXPECT_TRUE(w.waitedFor.empty()) << "the other image was free";
    EXPECT_TRUE(w.turns.beingRead(first));
    EXPECT_TRUE(w.turns.beingRead(second));
    EXPECT_EQ(w.turns.shown(), second) << "a repair sends the image sent last";

    // Both are being read: the flush waits for the one sent longest ago, and takes it.
    EXPECT_EQ(w.flush(), first);
    EXPECT_EQ(w.waitedFor, std::vector<int>{first});
    EXPECT_EQ(w.flush(), second);
    EXPECT_EQ(w.waitedFor, (std::vector<int>{first, second}));
    EXPECT_EQ(w.turns.shown(), second);
}

TEST(ImageTurns, AReleasedImageShownLastIsTakenAgain) {
    Window w(2);
    const int first = w.flush();
    w.turns.released(first);  // a compositor done with it before the next step
    EXPECT_EQ(w.flush(), first) << "it lacks nothing, the other lacks the last flush";
    const int other = 1 - first;
    w.turns.released(other);
    EXPECT_EQ(w.take(), other) << "the image shown last is being read again";
    EXPECT_TRUE(w.waitedFor.empty());
}

TEST(ImageTurns, AFlushWaitsUntilTheWindowSystemReleasesAnImage) {
    Window w(2);
    w.flush();
    w.flush();
    EXPECT_EQ(w.turns.free(), std::nullopt);
    w.holdsOn = true;
    EXPECT_THROW(w.take(), std::runtime_error) << "no image is free until one is released";

    // One image only (an X display that cannot share memory): each flush waits for it.
    Window one(1);
    EXPECT_EQ(one.flush(), 0);
    EXPECT_EQ(one.flush(), 0);
    EXPECT_EQ(one.waitedFor, std::vector<int>{0});
}

TEST(ImageTurns, AreasAreScaledInBothDirectionsAndCutToTheWindow) {
    const std::vector<Box> areas = {Box::ltrb(1, 2, 4, 7), Box::ltrb(9, 0, 12, 3),
                                    Box::ltrb(20, 20, 30, 30)};
    std::vector<Box> device;
    tb::forEachDeviceArea(areas, 3, Box::fromSize(33, 90),
                          [&](const Box& b) { device.push_back(b); });
    EXPECT_EQ(device, (std::vector<Box>{Box::ltrb(3, 6, 12, 21), Box::ltrb(27, 0, 33, 9)}));
}

}  // namespace
