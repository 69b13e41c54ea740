/*
 * Checks how port pixels (0x00RRGGBB) become device pixels of other layouts. Each format of the
 * table goes through two tests: one asks the converter for single values, the other converts part
 * of a small port into a byte image and reads every device pixel back. The plain tests at the end
 * check which layouts count as the port's own and which are invalid.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "host/shared/PixelFormat.h"

namespace {

struct FormatCase {
    const char* name;
    tb::PixelFormat format;
    // The device values of white, black and 0x00C08040.
    std::uint32_t white, black, sample;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    // std::hex stays set on a stream, so the caller's flags are saved here and put back at the
    // end.
    const std::ios::fmtflags flags = os->flags();
    *os << c.name << ": " << c.format.bytesPerPixel << " bytes, " << std::hex << "red "
        << c.format.red << ", green " << c.format.green << ", blue " << c.format.blue
        << (c.format.msbFirst ? ", most significant byte first" : "");
    os->flags(flags);
}

class PixelConversion : public testing::TestWithParam<FormatCase> {};

TEST_P(PixelConversion, PutsEachChannelAtItsBits) {
    const FormatCase& c = GetParam();
    ASSERT_TRUE(c.format.valid());
    const tb::PixelConverter converter(c.format);
    EXPECT_EQ(converter.value(tb::kWhite), c.white);
    EXPECT_EQ(converter.value(tb::kBlack), c.black);
    EXPECT_EQ(converter.value(0x00C08040), c.sample);
}

// Every device pixel of a block holds its port pixel's value, in the format's byte order, and
// nothing outside the converted area is touched.
TEST_P(PixelConversion, WritesBlocksInTheFormatsByteOrder) {
    const FormatCase& c = GetParam();
    const tb::PixelConverter converter(c.format);
    tb::PixelBuffer port(4, 3, tb::kWhite);
    port.at(1, 1) = 0x00C08040;
    port.at(2, 1) = tb::kBlack;
    const int k = 2;
    const int n = c.format.bytesPerPixel;
    // With 4-byte pixels a row is 4 * 2 * 4 + 3 = 35 bytes, so code that took rows to be packed
    // would write in the wrong places.
    const int pitch = 4 * k * n + 3;  // rows with room to spare, as images may have
    std::vector<std::uint8_t> image(static_cast<std::size_t>(pitch) * 3 * k, 0xA5);
    // Port pixels (1,1) and (2,1) at scale 2 cover device columns 2 to 5 of rows 2 and 3; the rest
    // must keep the 0xA5 filling.
    converter.convert(port, tb::Box::ltrb(1, 1, 3, 2), k, image.data(), pitch);

    const auto deviceAt = [&](int x, int y) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t byte = image[static_cast<std::size_t>(y) * pitch + x * n + i];
            // Builds the value byte by byte, whatever the byte order of the machine running the
            // test: with n = 4 the first byte is shifted by 24 when msbFirst, otherwise by 0.
            v |= static_cast<std::uint32_t>(byte) << (8 * (c.format.msbFirst ? n - 1 - i : i));
        }
        return v;
    };
    // Equal bytes read the same in both byte orders, so one value does for either: 0xA5A5 for two
    // bytes.
    std::uint32_t untouched = 0;
    for (int i = 0; i < n; ++i)
        untouched = (untouched << 8) | 0xA5;
    for (int y = 0; y < 3 * k; ++y) {
        for (int x = 0; x < 4 * k; ++x) {
            std::uint32_t expected = untouched;
            if (y / k == 1 && x / k == 1)
                expected = c.sample;
            if (y / k == 1 && x / k == 2)
                expected = c.black;
            EXPECT_EQ(deviceAt(x, y), expected) << "device pixel " << x << ", " << y;
        }
    }
}

// Narrow channels keep the top bits of the sample: in rgb565, 0xC0 >> 3 = 0x18 and 0x80 >> 2 =
// 0x20. Ten-bit ones repeat the top bits below, (0xC0 << 2) | (0xC0 >> 6) = 0x303, so that 0xFF
// reaches the full 0x3FF.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelConversion,
    testing::Values(
        FormatCase{"port", {4, 0xFF0000, 0xFF00, 0xFF, false}, 0xFFFFFF, 0, 0xC08040},
        FormatCase{"bigEndian32", {4, 0xFF0000, 0xFF00, 0xFF, true}, 0xFFFFFF, 0, 0xC08040},
        FormatCase{"bgr32", {4, 0xFF, 0xFF00, 0xFF0000, false}, 0xFFFFFF, 0, 0x4080C0},
        FormatCase{"packed24", {3, 0xFF0000, 0xFF00, 0xFF, false}, 0xFFFFFF, 0, 0xC08040},
        FormatCase{"ten-bit",
                   {4, 0x3FF00000, 0xFFC00, 0x3FF, false},
                   0x3FFFFFFF,
                   0,
                   (0x303u << 20) | (0x202u << 10) | 0x101u},
        FormatCase{"rgb565",
                   {2, 0xF800, 0x07E0, 0x001F, false},
                   0xFFFF,
                   0,
                   (0x18u << 11) | (0x20u << 5) | 0x08u},
        FormatCase{"rgb565MsbFirst",
                   {2, 0xF800, 0x07E0, 0x001F, true},
                   0xFFFF,
                   0,
                   (0x18u << 11) | (0x20u << 5) | 0x08u},
        FormatCase{"rgb555",
                   {2, 0x7C00, 0x03E0, 0x001F, false},
                   0x7FFF,
                   0,
                   (0x18u << 10) | (0x10u << 5) | 0x08u},
        FormatCase{
            "bgr233", {1, 0x07, 0x38, 0xC0, false}, 0xFF, 0, 0x6u | (0x4u << 3) | (0x1u << 6)}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "ten-bit"
        // becomes "tenbit".
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

TEST(PixelFormat, KnowsTheFormatItCanShareWithAPort) {
    EXPECT_TRUE(tb::PixelFormat{}.isPortFormat());
    // The extra parentheses keep the commas within the braces from splitting the macro's argument.
    EXPECT_FALSE((tb::PixelFormat{4, 0xFF, 0xFF00, 0xFF0000, false}.isPortFormat()));
    EXPECT_FALSE((tb::PixelFormat{4, 0xFF0000, 0xFF00, 0xFF, true}.isPortFormat()));
    EXPECT_FALSE((tb::PixelFormat{4, 0x3FF00000, 0xFFC00, 0x3FF, false}.isPortFormat()));
}

TEST(PixelFormat, RefusesLayoutsItCannotWrite) {
    // In the second row 0xF800 and 0x0FE0 share bit 0x0800; in the third 0x0A00 has a gap at
    // 0x0400.
    const tb::PixelFormat bad[] = {
        {2, 0, 0x07E0, 0x001F, false},         // a channel without bits
        {2, 0xF800, 0x0FE0, 0x001F, false},    // channels overlapping
        {2, 0xF000, 0x0A00, 0x001F, false},    // a channel in pieces
        {2, 0x1F0000, 0x07E0, 0x001F, false},  // beyond the pixel
        {5, 0xFF0000, 0xFF00, 0xFF, false},    // too wide a pixel
        {0, 0xFF0000, 0xFF00, 0xFF, false},    // no pixel at all
        {4, 0xFFFFF000, 0xC00, 0x3FF, false},  // a channel of more than 16 bits
    };
    for (const tb::PixelFormat& f : bad)
        EXPECT_FALSE(f.valid()) << std::hex << f.red << " " << f.green << " " << f.blue;
}

}  // namespace
