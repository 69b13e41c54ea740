/*
 * Feeds well-formed and malformed byte sequences to tb::nextCodePoint and compares the code points
 * it gives. One parameterised test runs for each row of the table at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "text/Utf8.h"

namespace {

struct Decoding {
    const char* name;
    std::string bytes;
    std::vector<char32_t> codes;
};

void PrintTo(const Decoding& d, std::ostream* os) {
    const std::ios::fmtflags flags = os->flags();
    *os << d.name << ": bytes" << std::hex;
    // Where char is signed, 0xc3 converted straight to int would print as ffffffc3; going through
    // unsigned char prints c3.
    for (const char byte : d.bytes)
        *os << ' ' << static_cast<int>(static_cast<unsigned char>(byte));
    *os << " give";
    for (const char32_t code : d.codes)
        *os << " U+" << static_cast<std::uint32_t>(code);
    // std::hex stays set on a stream, so the caller's flags are put back.
    os->flags(flags);
}

class Utf8Test : public testing::TestWithParam<Decoding> {};

TEST_P(Utf8Test, DecodesOrReplacesEachSequence) {
    std::vector<char32_t> codes;
    // The loop has no step of its own: nextCodePoint must move `at` forward, even over bad bytes,
    // or the test never ends.
    for (std::size_t at = 0; at < GetParam().bytes.size();) {
        codes.push_back(tb::nextCodePoint(GetParam().bytes, at));
    }
    EXPECT_EQ(codes, GetParam().codes);
}

constexpr char32_t kBad = tb::kReplacementCharacter;

// Malformed input gives one replacement for each bad byte, so the three bytes of the surrogate
// give three. The literal after \xff is split because a hex escape would otherwise take in the
// following "a".
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Test,
                         testing::Values(Decoding{"Ascii", "Ok", {'O', 'k'}},
                                         Decoding{"TwoBytes", "\xc3\xa9", {0xE9}},
                                         Decoding{"ThreeBytes", "\xe2\x82\xac", {0x20AC}},
                                         Decoding{"FourBytes", "\xf0\x9f\x99\x82", {0x1F642}},
                                         Decoding{"Overlong", "\xc0\xaf", {kBad, kBad}},
                                         Decoding{"Surrogate", "\xed\xa0\x80", {kBad, kBad, kBad}},
                                         Decoding{"CutShort", "\xe2\x82", {kBad, kBad}},
                                         Decoding{"InvalidByte",
                                                  "\xff"
                                                  "a",
                                                  {kBad, 'a'}},
                                         Decoding{"LoneContinuation", "\x80", {kBad}}),
                         [](const testing::TestParamInfo<Decoding>& info) {
                             return info.param.name;
                         });

}  // namespace
