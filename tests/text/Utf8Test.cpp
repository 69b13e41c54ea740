#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Utf8.h"

namespace {

struct Decoding {
    std::string bytes;
    std::vector<char32_t> codes;
};

class Utf8Test : public testing::TestWithParam<Decoding> {};

TEST_P(Utf8Test, DecodesOrReplacesEachSequence) {
    std::vector<char32_t> codes;
    for (std::size_t at = 0; at < GetParam().bytes.size();) {
        codes.push_back(tb::nextCodePoint(GetParam().bytes, at));
    }
    EXPECT_EQ(codes, GetParam().codes);
}

constexpr char32_t kBad = tb::kReplacementCharacter;

INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Test,
                         testing::Values(Decoding{"Ok", {'O', 'k'}}, Decoding{"\xc3\xa9", {0xE9}},
                                         Decoding{"\xe2\x82\xac", {0x20AC}},
                                         Decoding{"\xf0\x9f\x99\x82", {0x1F642}},
                                         Decoding{"\xc0\xaf", {kBad, kBad}},            // overlong
                                         Decoding{"\xed\xa0\x80", {kBad, kBad, kBad}},  // surrogate
                                         Decoding{"\xe2\x82", {kBad, kBad}},            // cut short
                                         Decoding{"\xff"
                                                  "a",
                                                  {kBad, 'a'}},
                                         Decoding{"\x80", {kBad}}));

}  // namespace
