#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "dialogs/Dialog.h"
#include "host/headless/HeadlessHost.h"
#include "support/ImageCompare.h"

namespace {

using tb::GlobalPoint;
using tb::ItemKind;
using tb::KeyCode;
using tb::Script;

// A 200 by 100 window at (50, 40) with one item of every kind and state.
tb::DialogTemplate testTemplate() {
    tb::DialogTemplate t;
    t.id = 1;
    t.title = "Test";
    t.bounds = {40, 50, 140, 250};
    t.items = {
        {ItemKind::Button, {70, 110, 94, 190}, true, "OK"},        // 1, the default button
        {ItemKind::StaticText, {5, 5, 25, 195}, false, "Prompt"},  // 2
        {ItemKind::UserItem, {30, -20, 65, 95}, true, ""},         // 3, reaches past the left
        {ItemKind::Button, {70, 10, 94, 90}, false, "Off"},        // 4
        {ItemKind::UserItem, {30, 105, 65, 195}, false, ""},       // 5
        {ItemKind::UserItem, {62, 5, 70, 95}, true, ""},           // 6, under the foot of 3
    };
    return t;
}

const tb::DialogTemplate kTemplate = testTemplate();

// Item `number`'s rectangle, in the window's local coordinates.
const tb::Rect& rectOf(int number) {
    return kTemplate.items[number - 1].rect;
}

// The row through the middle of item `number`, clear of its rounded corners.
int middleRow(int number) {
    return (rectOf(number).top + rectOf(number).bottom) / 2;
}

// The centre of item `number` in global coordinates.
GlobalPoint centre(int number) {
    const tb::Rect& r = rectOf(number);
    return {kTemplate.bounds.left + (r.left + r.right) / 2,
            kTemplate.bounds.top + middleRow(number)};
}

// A local position in global coordinates.
GlobalPoint global(int x, int y) {
    return {kTemplate.bounds.left + x, kTemplate.bounds.top + y};
}

constexpr int kNowhereX = 100, kNowhereY = 50;  // inside the window, in no item
const GlobalPoint kNowhere = global(kNowhereX, kNowhereY);

// Where the label of the default button may lie: its inside, away from the outline and the
// rounded corners.
const tb::Box kLabelArea =
    tb::Box::ltrb(rectOf(1).left + 7, rectOf(1).top + 5, rectOf(1).right - 7, rectOf(1).bottom - 5);

class DialogTest : public testing::Test {
  protected:
    tb::Dialog& open(const Script& script = Script(), bool withFont = true) {
        host_.play(script);
        std::unique_ptr<tb::Font> font;
        if (withFont)
            if (auto found = tb::Font::findSans(tb::Dialog::kTextPixels))
                font = std::move(*found);
        tb::Result<std::unique_ptr<tb::Dialog>> opened =
            tb::Dialog::open(host_, kTemplate, std::move(font));
        EXPECT_TRUE(opened) << opened.error();
        dialog_ = std::move(*opened);
        return *dialog_;
    }
    const tb::HeadlessWindow& shown() const { return *host_.windows().back(); }
    tb::Pixel shownAt(int x, int y) const { return shown().shown().at(x, y); }

    tb::HeadlessHost host_;
    std::unique_ptr<tb::Dialog> dialog_;
};

TEST_F(DialogTest, OpensItsWindowDrawnAndShown) {
    tb::Dialog& dialog = open();
    ASSERT_EQ(host_.windows().size(), 1u);
    EXPECT_EQ(shown().title(), "Test");
    EXPECT_EQ(shown().frame(), tb::Box::fromRect(kTemplate.bounds));
    EXPECT_EQ(dialog.window().port().globalLeft(), kTemplate.bounds.left);
    EXPECT_EQ(dialog.window().port().globalTop(), kTemplate.bounds.top);
    EXPECT_SAME_IMAGE(shown().shown(), dialog.window().port().pixels())
        << "everything drawn is shown";

    EXPECT_EQ(shownAt(kNowhereX, kNowhereY), tb::kWhite);
    // The default button's outline is three pixels deep, a plain (here disabled) button's one.
    const int defaultLeft = rectOf(1).left, plainLeft = rectOf(4).left;
    for (int x = defaultLeft; x < defaultLeft + 3; ++x)
        EXPECT_EQ(shownAt(x, middleRow(1)), tb::kBlack) << x;
    EXPECT_EQ(shownAt(defaultLeft + 3, middleRow(1)), tb::kWhite);
    EXPECT_NE(shownAt(plainLeft, middleRow(4)), tb::kWhite);
    EXPECT_EQ(shownAt(plainLeft + 1, middleRow(4)), tb::kWhite);
    // A user item has a light frame.
    EXPECT_NE(shownAt(rectOf(5).left, middleRow(5)), tb::kWhite);
    EXPECT_NE(shownAt(rectOf(5).left, middleRow(5)), tb::kBlack);
}

TEST_F(DialogTest, LabelsAreCentredInTheirButtons) {
    tb::Dialog& dialog = open();
    const tb::PixelBuffer& pixels = dialog.window().port().pixels();
    tb::Box ink;
    for (int y = kLabelArea.top; y < kLabelArea.bottom; ++y) {
        for (int x = kLabelArea.left; x < kLabelArea.right; ++x) {
            if (pixels.at(x, y) == tb::kBlack)
                ink = tb::unite(ink, tb::Box::xywh(x, y, 1, 1));
        }
    }
    ASSERT_FALSE(ink.empty()) << "no label";
    EXPECT_NEAR(ink.left + ink.right, rectOf(1).left + rectOf(1).right, 4);
    EXPECT_NEAR(ink.top + ink.bottom, rectOf(1).top + rectOf(1).bottom, 4);
}

TEST_F(DialogTest, WithoutAFontItemsComeWithoutText) {
    tb::Dialog& dialog = open(Script().key(KeyCode::Return), false);
    const tb::PixelBuffer& pixels = dialog.window().port().pixels();
    for (int y = kLabelArea.top; y < kLabelArea.bottom; ++y) {
        for (int x = kLabelArea.left; x < kLabelArea.right; ++x)
            ASSERT_EQ(pixels.at(x, y), tb::kWhite) << x << "," << y;
    }
    EXPECT_EQ(dialog.modal(), 1);
}

TEST_F(DialogTest, TemplateWithoutItemsIsRefused) {
    tb::DialogTemplate empty = kTemplate;
    empty.items.clear();
    const tb::Result<std::unique_ptr<tb::Dialog>> opened = tb::Dialog::open(host_, empty, nullptr);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "a dialog needs an item 1");
    EXPECT_TRUE(host_.windows().empty());
}

TEST_F(DialogTest, UserItemAnswersWhileTheButtonIsHeld) {
    tb::Dialog& dialog = open(Script().press(centre(3)).release(centre(3)));
    EXPECT_EQ(dialog.modal(), 3);
    EXPECT_FALSE(host_.scriptDone()) << "the release is still to come";
}

struct ModalCase {
    const char* name;
    Script script;
    int item;
};

void PrintTo(const ModalCase& c, std::ostream* os) {
    *os << c.name << ": " << c.script << " hits item " << c.item;
}

class ModalTest : public DialogTest, public testing::WithParamInterface<ModalCase> {};

TEST_P(ModalTest, AnswersWithTheItemHit) {
    tb::Dialog& dialog = open(GetParam().script);
    EXPECT_EQ(dialog.modal(), GetParam().item);
}

// Each case that ignores something ends with a press in item 6, which answers at once.
INSTANTIATE_TEST_SUITE_P(
    Input, ModalTest,
    testing::Values(
        ModalCase{"ButtonReleasedInside", Script().press(centre(1)).release(centre(1)), 1},
        ModalCase{"ButtonLeftAndReentered",
                  Script().press(centre(1)).move(kNowhere).move(centre(1)).release(centre(1)), 1},
        ModalCase{"ButtonReleasedOutside",
                  Script().press(centre(1)).move(kNowhere).release(kNowhere).press(centre(6)), 6},
        // The pointer leaves between the last poll with the button down and the release.
        ModalCase{"ButtonReleasedOutsideAtOnce",
                  Script().press(centre(1)).release(kNowhere).press(centre(6)), 6},
        ModalCase{"ReleaseAloneIsNoPress", Script().release(centre(3)).press(centre(6)), 6},
        ModalCase{"PressInNoItem", Script().press(kNowhere).release(kNowhere).press(centre(6)), 6},
        ModalCase{"PressOnDisabledText",
                  Script().press(centre(2)).release(centre(2)).press(centre(6)), 6},
        ModalCase{"PressOnDisabledButton",
                  Script().press(centre(4)).release(centre(4)).press(centre(6)), 6},
        ModalCase{"PressOnDisabledUserItem", Script().press(centre(5)).press(centre(6)), 6},
        ModalCase{"PressOutsideTheWindowOnAnItem", Script().press(global(-10, 40)).press(centre(6)),
                  6},
        ModalCase{"OverlapGoesToTheFirstItem", Script().press(global(50, 63)), 3},
        ModalCase{"Return", Script().key(KeyCode::Return), 1},
        ModalCase{"Enter", Script().key(KeyCode::Enter), 1},
        ModalCase{"Escape", Script().key(KeyCode::Escape), 1},
        ModalCase{"OtherKey", Script().key(KeyCode::Other).press(centre(6)), 6},
        ModalCase{"CloseRequest", Script().close(), 1}),
    [](const testing::TestParamInfo<ModalCase>& info) { return info.param.name; });

// With item 1 disabled, Return, Enter and Escape answer nothing.
TEST_F(DialogTest, KeysAnswerOnlyAnEnabledItemOne) {
    tb::DialogTemplate t = kTemplate;
    t.items[0].enabled = false;
    host_.play(Script()
                   .key(KeyCode::Return)
                   .key(KeyCode::Enter)
                   .key(KeyCode::Escape)
                   .press(centre(6))
                   .release(centre(6)));
    tb::Result<std::unique_ptr<tb::Dialog>> opened = tb::Dialog::open(host_, t, nullptr);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)->modal(), 6);
}

struct HighlightCase {
    const char* name;
    Script script;
    std::vector<bool> highlighted;  // at each present while the dialog is modal
};

void PrintTo(const HighlightCase& c, std::ostream* os) {
    *os << c.name << ": " << c.script << " shows the button";
    for (const bool on : c.highlighted)
        *os << (on ? " pressed," : " plain,");
    *os << (c.highlighted.empty() ? " never changed" : " at its presents");
}

class HighlightTest : public DialogTest, public testing::WithParamInterface<HighlightCase> {};

TEST_P(HighlightTest, ShowsTheButtonPressedWhileItCounts) {
    open(GetParam().script);
    const tb::PixelBuffer before = shown().shown();
    std::vector<bool> highlighted;
    host_.windows().back()->onPresent = [&](const tb::HeadlessWindow& w) {
        // A pixel just inside the default button's outline, white unless highlighted.
        highlighted.push_back(w.shown().at(rectOf(1).left + 4, middleRow(1)) == tb::kBlack);
    };
    dialog_->modal();
    EXPECT_EQ(highlighted, GetParam().highlighted);
    EXPECT_SAME_IMAGE(shown().shown(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Button, HighlightTest,
    testing::Values(
        HighlightCase{
            "PressAndRelease", Script().press(centre(1)).release(centre(1)), {true, false}},
        HighlightCase{"LeaveAndReturn",
                      Script().press(centre(1)).move(kNowhere).move(centre(1)).release(centre(1)),
                      {true, false, true, false}},
        HighlightCase{"ReleaseOutside",
                      Script().press(centre(1)).move(kNowhere).release(kNowhere).close(),
                      {true, false}},
        HighlightCase{"Return", Script().key(KeyCode::Return), {true, false}},
        HighlightCase{"CloseRequest", Script().close(), {}}),
    [](const testing::TestParamInfo<HighlightCase>& info) { return info.param.name; });

// Items at the edges of the 16-bit range, beyond the window and over each other: each is drawn
// as far as it lies inside the window, a press goes to the first item under it inside the
// window, and what lies outside the window is never pressed.
constexpr int kEdgeWidth = 80, kEdgeHeight = 60;

tb::DialogTemplate edgeTemplate() {
    tb::DialogTemplate t;
    t.title = "Edges";
    t.bounds = {100, 100, 100 + kEdgeHeight, 100 + kEdgeWidth};
    t.items = {
        {ItemKind::Button, {10, 10, 30, 70}, true, "OK"},                         // 1
        {ItemKind::Button, {20, 40, 50, 32767}, true, "Wide"},                    // 2, under 1
        {ItemKind::UserItem, {-32768, -32768, -32000, -32000}, true, ""},         // 3, far out
        {ItemKind::StaticText, {-10, -32768, 8, 32767}, false, "A long prompt"},  // 4
        {ItemKind::UserItem, {40, -20, 32767, 30}, true, ""},                     // 5
    };
    return t;
}

struct EdgeCase {
    const char* name;
    Script script;
    int item;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.script << " hits item " << c.item;
}

// A local position of the edge template's window in global coordinates.
GlobalPoint edgeAt(int x, int y) {
    return {100 + x, 100 + y};
}

class EdgeItemsTest : public testing::TestWithParam<EdgeCase> {
  protected:
    tb::HeadlessHost host_;
};

TEST_F(EdgeItemsTest, ItemsAreDrawnClippedToTheWindow) {
    auto found = tb::Font::findSans(tb::Dialog::kTextPixels);
    const auto opened =
        tb::Dialog::open(host_, edgeTemplate(), found ? std::move(*found) : nullptr);
    ASSERT_TRUE(opened) << opened.error();
    tb::Dialog& dialog = **opened;
    const tb::PixelBuffer& shown = host_.windows().back()->shown();
    EXPECT_SAME_IMAGE(shown, dialog.window().port().pixels());
    EXPECT_EQ(shown.width(), kEdgeWidth);
    // The wide button's outline runs on to the window's right edge, the lower user item's
    // frame to its left and bottom edges.
    const tb::DialogTemplate t = edgeTemplate();
    const tb::Rect &wide = t.items[1].rect, &lower = t.items[4].rect;
    EXPECT_EQ(shown.at(kEdgeWidth - 1, wide.top), tb::kBlack);
    EXPECT_NE(shown.at(0, lower.top), tb::kWhite);
    EXPECT_NE(shown.at(lower.right - 1, kEdgeHeight - 1), tb::kWhite);
}

TEST_P(EdgeItemsTest, PressesGoToTheFirstItemInsideTheWindow) {
    host_.play(GetParam().script);
    const auto opened = tb::Dialog::open(host_, edgeTemplate(), nullptr);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)->modal(), GetParam().item);
}

// Each case that ignores a press ends with a press in item 5, which answers at once.
INSTANTIATE_TEST_SUITE_P(
    Presses, EdgeItemsTest,
    testing::Values(
        EdgeCase{"OverlapGoesToTheFirst", Script().press(edgeAt(50, 25)).release(edgeAt(50, 25)),
                 1},
        EdgeCase{"WideButtonInside", Script().press(edgeAt(75, 45)).release(edgeAt(75, 45)), 2},
        EdgeCase{"WideButtonBeyondTheWindow",
                 Script().press(edgeAt(500, 45)).release(edgeAt(500, 45)).press(edgeAt(10, 50)), 5},
        EdgeCase{"FarOutItem", Script().press({-32500 + 100, -32500 + 100}).press(edgeAt(10, 50)),
                 5},
        EdgeCase{"LowerItemLeftOfTheWindow", Script().press(edgeAt(-5, 50)).press(edgeAt(10, 50)),
                 5}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

}  // namespace
