// The program's real main on the headless host, with a scripted user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Elastrack.h"
#include "dialogs/Dialog.h"
#include "host/headless/HeadlessHost.h"
#include "resources/DialogTemplate.h"
#include "runtime/Context.h"
#include "support/CapturedStream.h"
#include "support/Exited.h"
#include "support/Gray.h"
#include "support/ImageCompare.h"
#include "support/ScratchFolder.h"
#include "support/TestContext.h"
#include "text/Font.h"

int RunElastrackMain();

namespace {

using tb::GlobalPoint;
using tb::KeyCode;
using tb::Script;

// A headless host that records, for the test, what each window was shown at every present
// and whenever the dialog waits for an event, and which port was current at that moment.
class ObservedHost : public tb::HeadlessHost {
  public:
    struct Moment {
        bool waiting;           // the dialog asked for an event; otherwise a present
        bool dialogPort;        // the front dialog's port was current
        tb::Port* currentPort;  // the current port
        tb::PixelBuffer shown;  // what the front window showed
        tb::LiveCounts live;    // what the program held
    };

    std::unique_ptr<tb::HostWindow> openWindow(const tb::WindowRequest& request) override {
        if (windowsOpened == 0)
            arrowBeforeFirstWindow = arrowShown();
        std::unique_ptr<tb::HostWindow> window = HeadlessHost::openWindow(request);
        ++windowsOpened;
        static_cast<tb::HeadlessWindow&>(*window).onPresent = [this](const tb::HeadlessWindow&) {
            note(false);
        };
        return window;
    }

    tb::InputEvent nextEvent() override {
        note(true);
        return HeadlessHost::nextEvent();
    }

    std::vector<Moment> moments;
    int windowsOpened = 0;
    bool arrowBeforeFirstWindow = false;  // the arrow cursor was shown before any window opened

  private:
    void note(bool waiting) {
        const tb::Context& c = tb::context();
        tb::Dialog* front = c.frontDialog();
        const bool dialogPort = front != nullptr && c.currentPort() == &front->window().port();
        moments.push_back({waiting, dialogPort, c.currentPort(),
                           windows().empty() ? tb::PixelBuffer() : windows().back()->shown(),
                           c.live()});
    }
};

// The presents of one drag, and what the window showed when the drag began.
struct Drag {
    tb::PixelBuffer before;
    std::vector<tb::PixelBuffer> frames;
};

const tb::DialogTemplate& shippedTemplate() {
    static const tb::DialogTemplate loaded =
        tb::loadDialogTemplate(SHIPPED_RESOURCES, 1234)->value();
    return loaded;
}

// A local position of a dialog, the shipped one unless another is given, in global coordinates.
GlobalPoint global(int x, int y, const tb::DialogTemplate& t = shippedTemplate()) {
    return {t.bounds.left + x, t.bounds.top + y};
}

// The centre of item `number`, in global coordinates.
GlobalPoint centre(int number, const tb::DialogTemplate& t = shippedTemplate()) {
    const tb::Rect& r = t.items[number - 1].rect;
    return global((r.left + r.right) / 2, (r.top + r.bottom) / 2, t);
}

// The drag area: the shipped template's first enabled user item.
int dragItem() {
    const auto& items = shippedTemplate().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == tb::ItemKind::UserItem && items[i].enabled)
            return int(i) + 1;
    }
    return 0;
}

// A spot `dx`, `dy` from the top-left corner of the drag area.
GlobalPoint inDragArea(int dx, int dy) {
    const tb::Rect& r = shippedTemplate().items[dragItem() - 1].rect;
    return global(r.left + dx, r.top + dy);
}

class ElastrackMainTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(dragItem(), 1);
        context_->setResourceFile(SHIPPED_RESOURCES);
        // A port of the test's own is current when the program starts, so that a drag that
        // failed to restore it would show.
        context_->setCurrentPort(&earlierPort_);
    }

    // Runs main to its ExitToShell and returns the exit status.
    int runMain(const Script& script) {
        host_->play(script);
        try {
            RunElastrackMain();
        } catch (const support::Exited& exit) {
            return exit.status;
        }
        ADD_FAILURE() << "main returned without ExitToShell";
        return -1;
    }

    // The drags seen: runs of presents with the dialog's port current between two waits.
    std::vector<Drag> drags() const {
        std::vector<Drag> found;
        bool inDrag = false;
        tb::PixelBuffer lastWaitShown;
        for (const ObservedHost::Moment& m : host_->moments) {
            if (m.waiting) {
                lastWaitShown = m.shown;
                inDrag = false;
            } else if (m.dialogPort) {
                if (!inDrag)
                    found.push_back({lastWaitShown, {}});
                inDrag = true;
                found.back().frames.push_back(m.shown);
            }
        }
        return found;
    }

    // Every moment outside a drag found the program's earlier port current.
    void expectEarlierPortOutsideDrags() const {
        for (const ObservedHost::Moment& m : host_->moments) {
            if (m.waiting || !m.dialogPort) {
                EXPECT_EQ(m.currentPort, &earlierPort_);
            }
        }
        EXPECT_EQ(context_->currentPort(), &earlierPort_);
    }

    void expectAllReleased() const {
        EXPECT_EQ(session_.made(), tb::LiveCounts{});
        EXPECT_TRUE(host_->windows().empty());
        EXPECT_EQ(context_->frontDialog(), nullptr);
    }

    tb::Port earlierPort_{1, 1};
    support::TestContext<ObservedHost> session_;
    ObservedHost* host_ = session_.host;
    tb::Context* context_ = &session_.context;
};

TEST_F(ElastrackMainTest, ItemOneFirstEndsWithoutADrag) {
    EXPECT_EQ(runMain(Script().press(centre(1)).release(centre(1))), 0);
    EXPECT_TRUE(host_->arrowBeforeFirstWindow) << "the cursor is set up before the dialog opens";
    EXPECT_EQ(host_->windowsOpened, 1);
    EXPECT_TRUE(drags().empty());
    expectAllReleased();
}

TEST_F(ElastrackMainTest, EachHitIsOneDragThatLeavesTheScreenAsItWas) {
    Script script;
    for (int i = 0; i < 3; ++i) {
        script.press(inDragArea(20 + 10 * i, 20))
            .move(inDragArea(120, 90 + 20 * i))
            .move(inDragArea(5, 150))
            .release(inDragArea(5, 150));
    }
    EXPECT_EQ(runMain(script.key(KeyCode::Return)), 0);

    const std::vector<Drag> seen = drags();
    ASSERT_EQ(seen.size(), 3u);
    for (const Drag& drag : seen) {
        ASSERT_EQ(drag.frames.size(), 3u) << "two moves and the release";
        EXPECT_NE(drag.frames.front(), drag.before) << "the band shows during the drag";
        EXPECT_SAME_IMAGE(drag.frames.back(), drag.before);
    }
    expectEarlierPortOutsideDrags();
    expectAllReleased();
}

TEST_F(ElastrackMainTest, AnchorIsWhereTheMouseIsWhenSampled) {
    const GlobalPoint pressedAt = inDragArea(30, 30);
    const GlobalPoint anchor = inDragArea(60, 40);
    const GlobalPoint corner = inDragArea(200, 150);
    EXPECT_EQ(runMain(Script().press(pressedAt, anchor).move(corner).release(corner)), 0);
    const std::vector<Drag> seen = drags();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].frames.size(), 2u);

    // The band the program should have shown, drawn by its own figure code on a copy of the
    // screen from before the drag.
    const auto bandFrom = [&](GlobalPoint from) {
        tb::Port copy(seen[0].before.width(), seen[0].before.height());
        copy.drawImage(seen[0].before, 0, 0);
        SetPort(&copy);
        PenMode(srcXor);
        PenPat(&support::kGray);
        const tb::GlobalPoint a = {from.x - shippedTemplate().bounds.left,
                                   from.y - shippedTemplate().bounds.top};
        const tb::GlobalPoint b = {corner.x - shippedTemplate().bounds.left,
                                   corner.y - shippedTemplate().bounds.top};
        const Rect band{static_cast<short>(a.y), static_cast<short>(a.x), static_cast<short>(b.y),
                        static_cast<short>(b.x)};
        DrawStuff(&band);
        return copy.pixels();
    };
    EXPECT_SAME_IMAGE(seen[0].frames[0], bandFrom(anchor));
    EXPECT_NE(seen[0].frames[0], bandFrom(pressedAt));
}

TEST_F(ElastrackMainTest, HitWithTheButtonAlreadyUpDrawsAndErasesOnce) {
    EXPECT_EQ(runMain(Script().press(inDragArea(40, 40)).release(inDragArea(40, 40))), 0);
    const std::vector<Drag> seen = drags();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].frames.size(), 1u);
    EXPECT_SAME_IMAGE(seen[0].frames[0], seen[0].before);
    expectAllReleased();
}

// The program run again and again in one context, many drags each time: during every drag it
// holds one region and one dialog with its window, port and font, and after every run nothing.
TEST_F(ElastrackMainTest, EveryRunFreesAllItMade) {
    constexpr int kRuns = 5;
    constexpr int kDragsPerRun = 12;
    for (int run = 0; run < kRuns; ++run) {
        Script script;
        for (int i = 0; i < kDragsPerRun; ++i) {
            script.press(inDragArea(10 + i, 10 + run))
                .move(inDragArea(200 - 9 * i, 120))
                .move(inDragArea(3 * i, 200))
                .release(inDragArea(3 * i, 200));
        }
        ASSERT_EQ(runMain(script.key(KeyCode::Return)), 0);
        expectAllReleased();
    }
    ASSERT_EQ(drags().size(), std::size_t{kRuns * kDragsPerRun});

    const int fonts = tb::Font::findSans(tb::Dialog::kTextPixels).ok() ? 1 : 0;
    const tb::LiveCounts duringDrag{
        .regions = 1, .dialogs = 1, .windows = 1, .ports = 1, .fonts = fonts};
    for (const ObservedHost::Moment& m : host_->moments) {
        if (!m.waiting && m.dialogPort) {
            EXPECT_EQ(m.live - session_.atStart, duringDrag);
        }
    }
}

// Whatever its number and kind, every enabled item but item 1 starts one drag, and only item 1
// ends the loop: a template with an enabled text and two user items.
TEST_F(ElastrackMainTest, EveryItemButItemOneStartsADragAndOnlyItemOneEnds) {
    context_->setResourceFile(TEST_DATA "/four-items.json");
    const auto four = tb::loadDialogTemplate(context_->resourceFile(), 1234)->value();
    Script script;
    for (const int item : {2, 4, 3}) {
        const GlobalPoint from = centre(item, four), to = {from.x + 30, from.y + 20};
        script.press(from).move(to).release(to);
    }
    EXPECT_EQ(runMain(script.press(centre(1, four)).release(centre(1, four))), 0);
    EXPECT_EQ(drags().size(), 3u);
    EXPECT_TRUE(host_->scriptDone()) << "the program ended before item 1 was hit";
    expectAllReleased();
}

struct Tracking {
    const char* name;
    Script onItemOne;
    std::size_t drags;  // by a later press in the drag area, when the program is still running
};

void PrintTo(const Tracking& t, std::ostream* os) {
    *os << t.name << ": " << t.onItemOne << ", then a press in the drag area: " << t.drags
        << " drag" << (t.drags == 1 ? "" : "s");
}

class ButtonTrackingTest : public ElastrackMainTest,
                           public testing::WithParamInterface<Tracking> {};

TEST_P(ButtonTrackingTest, ReleaseInsideItemOneEndsTheProgram) {
    Script script = GetParam().onItemOne;
    EXPECT_EQ(runMain(script.press(inDragArea(40, 40)).release(inDragArea(40, 40))), 0);
    EXPECT_EQ(drags().size(), GetParam().drags);
    expectAllReleased();
}

const GlobalPoint kAwayFromItemOne = inDragArea(40, 40);

INSTANTIATE_TEST_SUITE_P(
    ItemOne, ButtonTrackingTest,
    testing::Values(
        Tracking{"ReleasedInside", Script().press(centre(1)).release(centre(1)), 0},
        Tracking{"ReleasedOutside",
                 Script().press(centre(1)).move(kAwayFromItemOne).release(kAwayFromItemOne), 1},
        Tracking{
            "LeftAndReleasedInside",
            Script().press(centre(1)).move(kAwayFromItemOne).move(centre(1)).release(centre(1)),
            0}),
    [](const testing::TestParamInfo<Tracking>& info) { return info.param.name; });

// Resource files the program cannot use: it shows no window, says one line and ends failing.
struct BadResources {
    const char* name;
    std::string bytes;  // what the file holds; empty: there is no file
};

void PrintTo(const BadResources& b, std::ostream* os) {
    *os << b.name << ": "
        << (b.bytes.empty() ? "no file" : std::to_string(b.bytes.size()) + " bytes");
}

class BadResourcesTest : public ElastrackMainTest,
                         public testing::WithParamInterface<BadResources> {
  protected:
    support::ScratchFolder scratch_{"bad-resources"};
    const std::filesystem::path file_ = scratch_ / "dialogs.json";
};

TEST_P(BadResourcesTest, NoWindowOneLineAndFailure) {
    if (!GetParam().bytes.empty())
        std::ofstream(file_, std::ios::binary) << GetParam().bytes;
    context_->setResourceFile(file_);
    support::CapturedStream err(STDERR_FILENO);
    const int status = runMain(Script().key(KeyCode::Return));
    const std::string said = err.text();

    EXPECT_NE(status, 0);
    EXPECT_EQ(host_->windowsOpened, 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.back(), '\n');
    EXPECT_NE(said.find(file_.string() + ": "), std::string::npos) << said;
}

std::string shipped() {
    std::ifstream in(SHIPPED_RESOURCES);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string shippedWith(const std::string& from, const std::string& to) {
    std::string s = shipped();
    return s.replace(s.find(from), from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadResourcesTest,
    testing::Values(BadResources{"Missing", ""},
                    BadResources{"BadSyntax", shippedWith("\"id\": 1234,", "\"id\" 1234,")},
                    BadResources{"Truncated", shipped().substr(0, 300)},
                    BadResources{"NotText", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                    BadResources{"MissingField", shippedWith("\"enabled\": true,", "")},
                    BadResources{"OutOfRange", shippedWith("\"bottom\": 500", "\"bottom\": 50000")},
                    BadResources{"UnknownKind", shippedWith("\"userItem\"", "\"canvas\"")}),
    [](const testing::TestParamInfo<BadResources>& info) { return info.param.name; });

TEST_F(ElastrackMainTest, AbsentTemplateEndsSilentlyWithFailure) {
    context_->setResourceFile(TEST_DATA "/without-1234.json");
    support::CapturedStream out(STDOUT_FILENO);
    support::CapturedStream err(STDERR_FILENO);
    const int status = runMain(Script());
    const std::string said = err.text(), written = out.text();
    EXPECT_EQ(said, "");
    EXPECT_EQ(written, "");
    EXPECT_NE(status, 0);
    EXPECT_EQ(host_->windowsOpened, 0);
    expectAllReleased();
}

}  // namespace
