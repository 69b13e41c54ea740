// The tracker driven by scripted input, watched on the headless window: what reaches the
// screen, and when.
#include <gtest/gtest.h>

#include <vector>

#include "CallSpy.h"
#include "Elastrack.h"
#include "support/Gray.h"
#include "support/HeadlessSession.h"
#include "support/ImageCompare.h"
#include "support/Regions.h"

namespace {

using support::HeadlessSession;
using support::kGray;
using tb::Script;

class TrackerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetPort(session.port.get());
        spy::clear();
        before = session.shown().shown();
        // Every flush must show the background plus the figure for the corner accepted last.
        session.shown().onPresent = [this](const tb::HeadlessWindow& w) {
            shownAtFlush.push_back(w.shown());
            regionsAtFlush.push_back(session.context.live().regions);
        };
    }

    // The screen with the band figure from the anchor to `corner` drawn over the background.
    tb::PixelBuffer withFigure(Point anchor, Point corner) {
        tb::Port scratch(HeadlessSession::kWidth, HeadlessSession::kHeight);
        scratch.drawImage(before, 0, 0);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(&scratch);
        PenMode(srcXor);
        PenPat(&kGray);
        Rect band{anchor.v, anchor.h, corner.v, corner.h};
        DrawStuff(&band);
        SetPort(saved);
        return scratch.pixels();
    }

    // The press that the dialog took before the drag, then the rest of the script.
    void startDrag(Point anchor, const Script& rest) {
        startDrag(anchor, HeadlessSession::at(anchor.h, anchor.v), rest);
    }
    // The same, but by the time the tracker first asks, the pointer has gone on to `pointer`.
    void startDrag(Point anchor, tb::GlobalPoint pointer, const Script& rest) {
        session.host->play(Script().press(HeadlessSession::at(anchor.h, anchor.v), pointer));
        session.host->nextEvent();
        session.host->play(rest);
    }

    void expectFlushesShow(Point anchor, const std::vector<Point>& corners) {
        ASSERT_EQ(shownAtFlush.size(), corners.size() + 1)
            << "one flush per change, one at the end";
        for (std::size_t i = 0; i < corners.size(); ++i) {
            EXPECT_SAME_IMAGE(shownAtFlush[i], withFigure(anchor, corners[i]))
                << "flush " << i << " shows the figure to corner " << corners[i];
        }
        EXPECT_SAME_IMAGE(shownAtFlush.back(), before) << "the release erases the last figure";
        EXPECT_SAME_IMAGE(session.shown().shown(), before);
    }

    HeadlessSession session;
    tb::PixelBuffer before;
    std::vector<tb::PixelBuffer> shownAtFlush;
    std::vector<int> regionsAtFlush;
};

TEST_F(TrackerTest, EveryAcceptedChangeFlushesOnceShowingExactlyOneFigure) {
    const Point anchor{30, 40};  // v, h
    startDrag(anchor, Script()
                          .move(HeadlessSession::at(100, 90))
                          .hold(3)
                          .move(HeadlessSession::at(120, 90))  // only h changes
                          .move(HeadlessSession::at(120, 20))  // only v changes
                          .move(HeadlessSession::at(100, 90))  // back to an earlier corner
                          .hold(2)
                          .release(HeadlessSession::at(100, 90)));
    Elastrack(anchor);
    expectFlushesShow(anchor, {{90, 100}, {90, 120}, {20, 120}, {90, 100}});
    for (int live : regionsAtFlush)
        EXPECT_EQ(live, 1);
    EXPECT_EQ(session.context.live().regions, 0);
}

TEST_F(TrackerTest, HoldingStillDrawsAndFlushesNothingUntilRelease) {
    const Point anchor{50, 60};
    startDrag(anchor, Script().hold(40).release(HeadlessSession::at(60, 50)));
    Elastrack(anchor);
    ASSERT_EQ(shownAtFlush.size(), 1u);
    EXPECT_SAME_IMAGE(session.shown().shown(), before);
    EXPECT_EQ(session.host->buttonPolls(), 41);
}

TEST_F(TrackerTest, NoFlushFollowsTheFirstFigure) {
    const Point anchor{10, 10};
    startDrag(
        anchor,
        Script().hold(1).move(HeadlessSession::at(50, 50)).release(HeadlessSession::at(50, 50)));
    session.shown().onPresent = [&](const tb::HeadlessWindow& w) {
        shownAtFlush.push_back(w.shown());
        // By the first flush the pointer has moved: the first figure was never flushed alone.
        EXPECT_EQ(session.host->buttonPolls(), shownAtFlush.size() == 1 ? 2 : 3);
    };
    Elastrack(anchor);
    expectFlushesShow(anchor, {{50, 50}});
}

// The band runs from the anchor it is given, not from where the pointer is when the tracker
// first samples it, and nothing is flushed while the pointer stays at that first sample.
TEST_F(TrackerTest, FiguresRunFromTheAnchorGivenNotFromTheFirstSample) {
    const Point anchor{20, 30};
    startDrag(
        anchor, HeadlessSession::at(70, 50),
        Script().hold(2).move(HeadlessSession::at(110, 90)).release(HeadlessSession::at(110, 90)));
    Elastrack(anchor);
    expectFlushesShow(anchor, {{90, 110}});
}

TEST_F(TrackerTest, ButtonAlreadyUpDrawsErasesAndFlushesOnce) {
    session.host->play(Script().move(HeadlessSession::at(90, 70)));
    session.host->nextEvent();  // the scripted user has already let go
    Elastrack({20, 30});
    EXPECT_EQ(shownAtFlush.size(), 1u);
    EXPECT_SAME_IMAGE(session.shown().shown(), before);
    EXPECT_SAME_IMAGE(session.port->pixels(), before);
    EXPECT_EQ(session.host->buttonPolls(), 1);
    EXPECT_EQ(session.context.live().regions, 0);
}

TEST_F(TrackerTest, BandFollowsThePointerOutsideTheWindow) {
    const Point anchor{60, 80};
    startDrag(anchor, Script()
                          .move(HeadlessSession::at(-40, -25))
                          .move(HeadlessSession::at(400, 300))
                          .move(HeadlessSession::at(30000, -30000))
                          .release(HeadlessSession::at(30000, -30000)));
    Elastrack(anchor);
    expectFlushesShow(anchor, {{-25, -40}, {300, 400}, {-30000, 30000}});
    EXPECT_NE(shownAtFlush[0], before) << "the part inside the window shows";
}

// The spy sees the program's calls only while the linker wraps them under their mangled names
// (tests/app/CMakeLists.txt); a call whose name changed would go past it unseen, and the tests
// that read the spy would pass on nothing.
TEST_F(TrackerTest, TheCallSpySeesEveryCallItWraps) {
    startDrag({20, 20},
              Script().move(HeadlessSession::at(50, 40)).release(HeadlessSession::at(50, 40)));
    Elastrack({20, 20});
    const spy::Calls& calls = spy::calls();
    EXPECT_FALSE(calls.made.empty()) << "NewRgn is not wrapped: see tests/app/CMakeLists.txt";
    EXPECT_FALSE(calls.disposed.empty())
        << "DisposeRgn is not wrapped: see tests/app/CMakeLists.txt";
    EXPECT_FALSE(calls.flushes.empty())
        << "QDFlushPortBuffer is not wrapped: see tests/app/CMakeLists.txt";
}

// What the tracker hands the calls, which the screen cannot show: one region for the whole
// drag, and at every flush that region holding the port's whole visible region (here not a
// box, so neither the port's bounds nor the band's boxes pass for it).
TEST_F(TrackerTest, EveryFlushOfADragGetsItsOneRegionHoldingTheWholeVisibleRegion) {
    tb::Region visible(tb::Box::ltrb(0, 0, 100, HeadlessSession::kHeight));
    visible.add(tb::Box::ltrb(100, 50, HeadlessSession::kWidth, HeadlessSession::kHeight));
    session.port->setVisibleRegion(visible);
    const Point anchor{30, 20};
    startDrag(anchor, Script()
                          .move(HeadlessSession::at(60, 70))
                          .move(HeadlessSession::at(130, 100))
                          .move(HeadlessSession::at(10, 5))
                          .release(HeadlessSession::at(10, 5)));
    Elastrack(anchor);

    const spy::Calls& calls = spy::calls();
    ASSERT_EQ(calls.made.size(), 1u) << "one region per drag";
    EXPECT_EQ(calls.disposed, calls.made);
    ASSERT_EQ(calls.flushes.size(), 4u);
    for (const spy::Flush& flush : calls.flushes) {
        EXPECT_EQ(flush.port, session.port.get());
        EXPECT_EQ(flush.region, calls.made[0]);
        EXPECT_TRUE(support::samePixels(flush.contents, visible))
            << "flushed " << flush.contents << " of " << visible;
    }
}

TEST_F(TrackerTest, EachDragSetsThePenAndOwnsOneRegion) {
    for (int drag = 0; drag < 3; ++drag) {
        session.port->pen() = tb::Pen{};  // something else drew in between
        startDrag(
            {20, 20},
            Script().move(HeadlessSession::at(70 + drag, 60)).release(HeadlessSession::at(70, 60)));
        Elastrack({20, 20});
        EXPECT_EQ(session.port->pen(), (tb::Pen{tb::TransferMode::Xor, kGray}));
        EXPECT_EQ(session.context.live().regions, 0);
        EXPECT_EQ(regionsAtFlush.back(), 1);
        GrafPtr current;
        GetPort(&current);
        EXPECT_EQ(current, session.port.get()) << "the tracker never switches ports";
    }
    EXPECT_SAME_IMAGE(session.shown().shown(), before);
}

}  // namespace
