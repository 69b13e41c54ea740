// Transfer modes and pattern alignment of the span filler.
#include <gtest/gtest.h>

#include "core/SpanTarget.h"
#include "support/Reference.h"

namespace {

using tb::Pixel;
using tb::TransferMode;

TEST(SpanFiller, EachModeCombinesPatternBitsAsDocumented) {
    // One pixel under a 1 bit and one under a 0 bit, starting from a colour with the unused top
    // byte set, for every mode.
    struct Case {
        TransferMode mode;
        Pixel underOne, underZero;
    };
    const Pixel start = 0xAB123456;
    const Case cases[] = {
        {TransferMode::Copy, tb::kBlack, tb::kWhite},
        {TransferMode::Or, tb::kBlack & 0, start},
        {TransferMode::Xor, start ^ tb::kColourBits, start},
        {TransferMode::Clear, tb::kWhite, start},
    };
    for (const Case& c : cases) {
        Pixel row[8];
        std::fill(std::begin(row), std::end(row), start);
        tb::fillSpan(row, 8, 0, tb::rowMasks(0x80, c.mode));
        EXPECT_EQ(row[0], c.underOne) << static_cast<int>(c.mode);
        EXPECT_EQ(row[1], c.underZero) << static_cast<int>(c.mode);
    }
}

TEST(SpanFiller, PatternFollowsLocalCoordinatesEvenLeftOfTheOrigin) {
    const tb::Pattern pattern{{0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55}};
    tb::PixelBuffer pixels(37, 21, tb::kWhite);
    tb::ChangedArea changed(37, 21);
    {
        const tb::Region clip(pixels.bounds());
        tb::FillTarget target(pixels.bounds(), clip,
                              tb::FillSpans(pixels, {TransferMode::Copy, pattern}, changed));
        for (int y = 0; y < 21; ++y)
            target.span(y, 3 + y % 5, 37);
    }
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            const Pixel want = x < 3 + y % 5                    ? tb::kWhite
                               : ref::patternBit(pattern, x, y) ? tb::kBlack
                                                                : tb::kWhite;
            ASSERT_EQ(pixels.at(x, y), want) << x << "," << y;
        }
    const tb::Region noted = changed.region();
    for (int y = 0; y < 21; ++y)
        for (int x = 3 + y % 5; x < 37; ++x)
            ASSERT_TRUE(noted.contains(x, y)) << x << "," << y;
    // The pattern row and bit taken modulo 8 stay non-negative for negative coordinates.
    EXPECT_EQ(ref::patternBit(pattern, -1, -1), pattern.bit(-1, -1));
    EXPECT_TRUE(pattern.bit(-8, -4));  // row 4 (0xF0), column 0
}

}  // namespace
