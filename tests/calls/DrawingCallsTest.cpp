// The classic-style drawing and region calls over the current context.
#include <gtest/gtest.h>

#include "calls/Toolbox.h"
#include "core/Region.h"
#include "support/HeadlessSession.h"
#include "support/ImageCompare.h"
#include "support/Regions.h"

namespace {

using support::HeadlessSession;

TEST(DrawingCalls, PenModeKeepsThePenForModesItDoesNotKnow) {
    HeadlessSession session;
    SetPort(session.port.get());
    struct Case {
        short mode;
        tb::TransferMode want;
    };
    // The rows share one pen and must run in this order: an unknown mode is expected to leave what
    // the row before it set. So -1 and 4 still read Xor, and 99 reads Clear from srcBic.
    const Case cases[] = {{srcXor, tb::TransferMode::Xor},   {-1, tb::TransferMode::Xor},
                          {4, tb::TransferMode::Xor},        {srcOr, tb::TransferMode::Or},
                          {srcBic, tb::TransferMode::Clear}, {99, tb::TransferMode::Clear},
                          {srcCopy, tb::TransferMode::Copy}};
    for (const Case& c : cases) {
        PenMode(c.mode);
        EXPECT_EQ(session.port->pen().mode, c.want) << c.mode;
    }
}

TEST(DrawingCalls, RegionsAreCountedAndVisibleRegionIsCopied) {
    HeadlessSession session;
    RgnHandle rgn = NewRgn();
    EXPECT_EQ(session.context.live().regions, 1);
    EXPECT_TRUE(rgn->empty());
    // The call fills the region it is given and returns that same handle, not a new one.
    EXPECT_EQ(GetPortVisibleRegion(session.port.get(), rgn), rgn);
    EXPECT_TRUE(support::samePixels(*rgn, session.port->visibleRegion()));
    DisposeRgn(rgn);
    // A nil handle must not be counted as a disposal: the count ends at 0, not below.
    DisposeRgn(nil);
    EXPECT_EQ(session.context.live().regions, 0);
}

// A flush shows what changed inside the region it is given and nothing else; nil stands for the
// port's whole visible region.
TEST(DrawingCalls, QDFlushPortBufferShowsWhatChangedInItsRegionOrEverywhereForNil) {
    HeadlessSession session;
    SetPort(session.port.get());
    const tb::PixelBuffer before = session.shown().shown();
    const tb::Box leftHalf =
        tb::Box::ltrb(0, 0, HeadlessSession::kWidth / 2, HeadlessSession::kHeight);
    // A Rect is top, left, bottom, right, so the frames cover columns 10 to 69 and 90 to 149, one
    // on each side of a middle between 70 and 90.
    const Rect inLeftHalf{10, 10, 60, 70}, inRightHalf{10, 90, 60, 150};
    FrameRect(&inLeftHalf);
    FrameRect(&inRightHalf);

    RgnHandle region = NewRgn();
    region->add(leftHalf);
    QDFlushPortBuffer(session.port.get(), region);
    DisposeRgn(region);
    // The expected screen is the old one with just the left half taken from the port, so a
    // right-hand frame sent too early would show as a difference.
    tb::PixelBuffer leftShown = before;
    leftShown.copyFrom(session.port->pixels(), leftHalf);
    EXPECT_SAME_IMAGE(session.shown().shown(), leftShown) << "only the frame in the left half";

    QDFlushPortBuffer(session.port.get(), nil);
    EXPECT_SAME_IMAGE(session.shown().shown(), session.port->pixels()) << "the rest too";
}

TEST(DrawingCalls, WithoutACurrentPortOrArgumentsNothingHappens) {
    HeadlessSession session;
    const tb::PixelBuffer before = session.port->pixels();
    // From here to the next SetPort the arguments of the drawing calls are good but no port is
    // current; after it a port is current and the rectangles are nil.
    SetPort(nil);
    Rect r{0, 0, 50, 50};
    FrameRect(&r);
    PaintArc(&r, 0, 360);
    PenMode(srcXor);
    PenPat(nil);
    QDFlushPortBuffer(nil, nil);
    GetMouse(nil);
    GetPort(nil);
    SetPort(session.port.get());
    FrameRect(nil);
    PaintArc(nil, 0, 90);
    EXPECT_SAME_IMAGE(session.port->pixels(), before);
    // PenMode(srcXor) above ran with no current port, so this port's pen must still equal a
    // default one.
    EXPECT_EQ(session.port->pen(), tb::Pen{});
}

}  // namespace
