/*
 * Runs the dialog calls against a headless host and checks what they leave alive. The fixture
 * writes two templates to a scratch file that the context uses as its resource file, so
 * GetNewDialog can find them by id. Tests compare the live counts with what the open dialogs
 * should add up to, and queue presses and keys on the host before ModalDialog, which takes them
 * up. The calls act on a current context, so a test that sets another must put the fixture's back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "calls/Toolbox.h"
#include "dialogs/Dialog.h"
#include "host/headless/HeadlessHost.h"
#include "runtime/Context.h"
#include "support/CapturedStream.h"
#include "support/ScratchFolder.h"
#include "support/TestContext.h"
#include "text/Font.h"

namespace {

using tb::GlobalPoint;
using tb::Script;

// Dialog 1 at (0, 0) and dialog 2 at (300, 0), each 200 by 100 with a Done button and a user
// item at local (10..90, 10..50).
const char* const kTemplates = R"({"dialogs":[
  {"id":1,"title":"One","bounds":{"top":0,"left":0,"bottom":100,"right":200},"items":[
    {"kind":"button","rect":{"top":70,"left":110,"bottom":94,"right":190},"enabled":true,"text":"Done"},
    {"kind":"userItem","rect":{"top":10,"left":10,"bottom":50,"right":90},"enabled":true}]},
  {"id":2,"title":"Two","bounds":{"top":0,"left":300,"bottom":100,"right":500},"items":[
    {"kind":"button","rect":{"top":70,"left":110,"bottom":94,"right":190},"enabled":true,"text":"Done"},
    {"kind":"userItem","rect":{"top":10,"left":10,"bottom":50,"right":90},"enabled":true}]}]})";

class DialogCallsTest : public testing::Test {
  protected:
    void SetUp() override {
        context_->setResourceFile(scratch_ / "dialogs.json");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a test body opens a dialog.
        std::ofstream(context_->resourceFile()) << kTemplates;
    }

    tb::LiveCounts live() const { return session_.made(); }

    // What one open dialog counts: itself, its window, the window's port, and its font.
    static tb::LiveCounts openDialogs(int n) {
        // Fonts count only where a sans font is found: without one, two open dialogs are expected
        // as 2 dialogs, 2 windows, 2 ports and 0 fonts.
        const int fonts = tb::Font::findSans(tb::Dialog::kTextPixels).ok() ? n : 0;
        return {.dialogs = n, .windows = n, .ports = n, .fonts = fonts};
    }

    support::ScratchFolder scratch_{"dialog-calls"};
    support::TestContext<> session_;
    // Both pointers are set from session_, so they must stay declared after it: members are
    // initialised in declaration order.
    tb::HeadlessHost* host_ = session_.host;
    tb::Context* context_ = &session_.context;
};

TEST_F(DialogCallsTest, DialogLivesFromGetNewDialogToDisposeDialog) {
    DialogPtr dialog = GetNewDialog(1, nil, reinterpret_cast<WindowPtr>(-1L));
    ASSERT_NE(dialog, nil);
    EXPECT_EQ(live(), openDialogs(1));
    EXPECT_EQ(host_->windows().size(), 1u);
    EXPECT_FALSE(context_->failed());

    WindowPtr window = GetDialogWindow(dialog);
    ASSERT_NE(window, nil);
    SetPortWindowPort(window);
    EXPECT_EQ(context_->currentPort(), &window->port());

    DisposeDialog(dialog);
    EXPECT_EQ(live(), tb::LiveCounts{});
    EXPECT_TRUE(host_->windows().empty());
    EXPECT_EQ(context_->currentPort(), nullptr) << "no port of a disposed dialog stays current";
}

TEST_F(DialogCallsTest, ModalDialogServesTheFrontMostDialog) {
    DialogPtr back = GetNewDialog(1, nil, reinterpret_cast<WindowPtr>(-1L));
    DialogPtr front = GetNewDialog(2, nil, reinterpret_cast<WindowPtr>(-1L));
    ASSERT_NE(front, nil);
    EXPECT_EQ(live(), openDialogs(2));
    // A press in the dialog behind is not for the front one; one in the front one is.
    host_->play(Script().press(GlobalPoint{30, 30}).press(GlobalPoint{330, 30}));
    short itemHit = 0;
    ModalDialog(nil, &itemHit);
    EXPECT_EQ(itemHit, 2);
    // Both presses land at local (30, 30) of their dialog, inside item 2, so itemHit alone can't
    // tell which one was served. A used-up script shows that the first press did not end the call.
    EXPECT_TRUE(host_->scriptDone());
    DisposeDialog(front);
    DisposeDialog(back);
    EXPECT_EQ(live(), tb::LiveCounts{});
}

TEST_F(DialogCallsTest, NilAndStaleArgumentsChangeNothing) {
    tb::Port other(1, 1);
    context_->setCurrentPort(&other);
    EXPECT_EQ(GetDialogWindow(nil), nil);
    SetPortWindowPort(nil);
    DisposeDialog(nil);
    // Starts at a value other than 0, so that the 0 below must have been written by the call.
    short itemHit = 5;
    ModalDialog(nil, &itemHit);
    EXPECT_EQ(itemHit, 0) << "with no dialog open no item is hit";

    DialogPtr dialog = GetNewDialog(1, nil, nil);
    ASSERT_NE(dialog, nil);
    host_->play(Script().key(tb::KeyCode::Return));
    ModalDialog(nil, nullptr);
    EXPECT_TRUE(host_->scriptDone());
    DisposeDialog(dialog);
    // The pointer is stale by now; the counts and the current port must come out as after a single
    // call.
    DisposeDialog(dialog);
    EXPECT_EQ(live(), (tb::LiveCounts{.ports = 1})) << "only the test's own port";
    EXPECT_EQ(context_->currentPort(), &other);
}

// Dialogs opened and disposed of in every order, many times over, leave nothing behind.
TEST_F(DialogCallsTest, EveryDialogMadeIsFreed) {
    for (int round = 0; round < 20; ++round) {
        DialogPtr first = GetNewDialog(1, nil, nil);
        DialogPtr second = GetNewDialog(2, nil, nil);
        ASSERT_NE(second, nil);
        EXPECT_EQ(live(), openDialogs(2));
        // Even rounds free dialog 1 first, odd rounds dialog 2, so each is at times the one left
        // open.
        DisposeDialog(round % 2 == 0 ? first : second);
        EXPECT_EQ(live(), openDialogs(1));
        DisposeDialog(round % 2 == 0 ? second : first);
        EXPECT_EQ(live(), tb::LiveCounts{});
    }
    EXPECT_TRUE(host_->windows().empty());
}

// A host that notes how many of its windows were still open when it went.
class WatchedHost : public tb::HeadlessHost {
  public:
    explicit WatchedHost(std::size_t& openAtEnd) : openAtEnd_(openAtEnd) {}
    // The base part is still whole while this body runs, so windows() can be asked here; the count
    // goes to a variable that outlives the host.
    ~WatchedHost() override { openAtEnd_ = windows().size(); }

  private:
    std::size_t& openAtEnd_;
};

TEST_F(DialogCallsTest, ContextFreesTheDialogsLeftOpenBeforeItsHost) {
    std::size_t openAtEnd = 99;
    {
        tb::Context c(std::make_unique<WatchedHost>(openAtEnd));
        c.setResourceFile(context_->resourceFile());
        tb::setContext(&c);
        ASSERT_NE(GetNewDialog(1, nil, nil), nil);
        ASSERT_NE(GetNewDialog(2, nil, nil), nil);
        // Put back before c ends with this block, or the current context would point to a
        // destroyed object.
        tb::setContext(context_);
    }
    EXPECT_EQ(openAtEnd, 0u);
}

TEST_F(DialogCallsTest, MissingTemplateGivesNilSilently) {
    support::CapturedStream err(STDERR_FILENO);
    EXPECT_EQ(GetNewDialog(1234, nil, nil), nil);
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(context_->failed());
    EXPECT_TRUE(host_->windows().empty());
    EXPECT_EQ(live(), tb::LiveCounts{});
}

}  // namespace
