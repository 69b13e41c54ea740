/*
 * Runs tb::chooseScale on tables of hints and checks which hint decides the whole-number display
 * scale. The rows fix the order of precedence: toolbox scale, output scale, Xft.dpi, GDK_SCALE,
 * and 1 when none is usable. A bad toolbox scale is an error, while garbage in the later text
 * hints is passed over.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/shared/DisplayScale.h"

namespace {

struct ScaleCase {
    const char* name;
    tb::ScaleHints hints;
    int scale;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    const auto text = [](const char* s) {
        // Streaming a null char pointer is undefined, so an unset hint gets its own word; the
        // quotes tell an empty string apart from it.
        return s != nullptr ? '"' + std::string(s) + '"' : "unset";
    };
    *os << c.name << ": TOOLBOX_SCALE " << text(c.hints.toolboxScale) << ", output scale "
        << c.hints.outputScale << ", Xft.dpi " << text(c.hints.xftDpi) << ", GDK_SCALE "
        << text(c.hints.gdkScale) << " give " << c.scale;
}

class ChooseScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(ChooseScale, TakesTheFirstHintThatGivesAScale) {
    const tb::Result<int> choice = tb::chooseScale(GetParam().hints);
    ASSERT_TRUE(choice) << choice.error();
    EXPECT_EQ(*choice, GetParam().scale);
}

// A null text or an output scale of 0 counts as unset. Xft.dpi is measured in 96ths: 144 / 96 =
// 1.5 gives 2, 120.5 / 96 gives 1, and the result is held between 1 and 8.
INSTANTIATE_TEST_SUITE_P(
    Hints, ChooseScale,
    testing::Values(ScaleCase{"none", {}, 1}, ScaleCase{"toolbox", {"3", 2, "192", "2"}, 3},
                    ScaleCase{"toolboxOne", {"1", 2, "192", "2"}, 1},
                    ScaleCase{"toolboxEight", {"8", 2, "192", "2"}, 8},
                    ScaleCase{"emptyToolboxIsUnset", {"", 0, "192", nullptr}, 2},
                    ScaleCase{"output", {nullptr, 2, "288", "4"}, 2},
                    ScaleCase{"outputOne", {nullptr, 1, "288", "4"}, 1},
                    ScaleCase{"xftDpiDouble", {nullptr, 0, "192", "3"}, 2},
                    ScaleCase{"xftDpiPlain", {nullptr, 0, "96", "3"}, 1},
                    ScaleCase{"xftDpiRoundsHalfUp", {nullptr, 0, "144", nullptr}, 2},
                    ScaleCase{"xftDpiRoundsDown", {nullptr, 0, "120.5", nullptr}, 1},
                    ScaleCase{"xftDpiTinyIsOne", {nullptr, 0, "20", nullptr}, 1},
                    ScaleCase{"xftDpiHugeIsKept", {nullptr, 0, "9600", nullptr}, 8},
                    ScaleCase{"xftDpiGarbageFallsThrough", {nullptr, 0, "large", "2"}, 2},
                    ScaleCase{"gdk", {nullptr, 0, nullptr, "2"}, 2},
                    ScaleCase{"gdkHugeIsKept", {nullptr, 0, nullptr, "20"}, 8},
                    ScaleCase{"gdkGarbageIsOne", {nullptr, 0, nullptr, "2x"}, 1}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(ChooseScale, RefusesAToolboxScaleThatIsNotOneToEight) {
    // The other hints would give 2, so a success here would mean the bad value was skipped. The
    // last one is too large for 64 bits.
    for (const char* bad : {"0", "9", "-1", "1.5", "two", "2 ", "99999999999999999999"}) {
        const tb::Result<int> choice = tb::chooseScale({bad, 2, "192", "2"});
        ASSERT_FALSE(choice) << bad;
        EXPECT_EQ(choice.error().find("TOOLBOX_SCALE must be a whole number from 1 to 8"), 0u)
            << choice.error();
        EXPECT_EQ(choice.error().find('\n'), std::string::npos);
    }
}

}  // namespace
