/*
 * Draws text with a real sans font into a 120 by 40 port and checks the pixels against the font's
 * own measurements, then checks the error text given when no font can be had. The fixture loads
 * the font anew for each of its tests, so those need one that findSans can find. The lookup tests
 * expect failure and stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Port.h"
#include "support/ScratchFolder.h"
#include "text/Font.h"

namespace {

class FontTest : public testing::Test {
  protected:
    void SetUp() override {
        tb::Result<std::unique_ptr<tb::Font>> found = tb::Font::findSans(13);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use font_
        // without a null check.
        ASSERT_TRUE(found) << found.error();
        font_ = std::move(*found);
    }

    std::unique_ptr<tb::Font> font_;
    tb::Port port_{120, 40};
};

TEST_F(FontTest, DrawsCrispTextWithinItsMeasureAndReportsIt) {
    const int x = 10;
    const int baseline = 25;
    font_->draw(port_, "Done", x, baseline, port_.bounds(), tb::kBlack);

    // Rows grow downward, so the ascent is subtracted from the baseline and the descent added: the
    // box starts at column 10 and is as wide as the measured text.
    const tb::Box measured = tb::Box::ltrb(x, baseline - font_->ascent(),
                                           x + font_->measure("Done"), baseline + font_->descent());
    int black = 0;
    for (int py = 0; py < port_.bounds().bottom; ++py) {
        for (int px = 0; px < port_.bounds().right; ++px) {
            const tb::Pixel p = port_.pixels().at(px, py);
            // A grey pixel from smoothed edges fails here, and the assertion stops at the first
            // one instead of reporting every pixel.
            ASSERT_TRUE(p == tb::kWhite || p == tb::kBlack) << px << "," << py;
            if (p != tb::kBlack)
                continue;
            ++black;
            EXPECT_TRUE(measured.contains(px, py)) << px << "," << py;
            EXPECT_TRUE(port_.changed().contains(px, py)) << px << "," << py;
        }
    }
    // Without a least count, a draw that left the port white would pass the loop above.
    EXPECT_GT(black, 20);
}

TEST_F(FontTest, DrawsNothingOutsideTheClip) {
    // The clip is as high as the port, so only the columns from 20 on have to stay white.
    const tb::Box clip = tb::Box::ltrb(0, 0, 20, 40);
    font_->draw(port_, "Wide words", 4, 25, clip, tb::kBlack);
    for (int py = 0; py < port_.bounds().bottom; ++py) {
        for (int px = clip.right; px < port_.bounds().right; ++px) {
            ASSERT_EQ(port_.pixels().at(px, py), tb::kWhite) << px << "," << py;
        }
    }
}

TEST_F(FontTest, MeasureGrowsWithTheText) {
    EXPECT_EQ(font_->measure(""), 0);
    EXPECT_GT(font_->measure("Done"), 0);
    EXPECT_GT(font_->measure("Done Done"), font_->measure("Done"));
    EXPECT_GE(font_->lineHeight(), font_->ascent() + font_->descent());
}

// On Windows the font is the file beside the program; the program's end-to-end tests run it
// without one (tests/windows).
#ifndef _WIN32
TEST(FontLookupTest, NoFontsSaySo) {
    const support::ScratchFolder scratch("no-fonts");
    const std::filesystem::path config = scratch / "fonts.conf";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // fontconfig reads it. It names no font folders, so there is nothing to find.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const tb::Result<std::unique_ptr<tb::Font>> found = tb::Font::findSans(13);
    ::unsetenv("FONTCONFIG_FILE");

    EXPECT_FALSE(found);
    EXPECT_EQ(found.error(), "no sans font found through fontconfig");
}
#endif

TEST(FontLookupTest, AFileThatIsNoFontSaysSo) {
    // The process id keeps test programs running at the same time from sharing the file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("no-font-" + std::to_string(::getpid()) + ".ttf");
    std::ofstream(file, std::ios::binary) << "dialogs, not glyphs\n";
    const tb::Result<std::unique_ptr<tb::Font>> found = tb::Font::open(file, 0, 13);
    std::filesystem::remove(file);
    EXPECT_FALSE(found);
    EXPECT_EQ(found.error(), file.string() + " is not a font FreeType can read");
}

}  // namespace
