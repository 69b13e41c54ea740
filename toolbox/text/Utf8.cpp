/*
 * Decodes by letting the lead byte set the length, payload bits and smallest value, then holding
 * the rest of the sequence to them.
 */
#include "Utf8.h"

namespace tb {

namespace {

struct Sequence {
    std::size_t length;  // 0: the byte starts no sequence
    unsigned char payload;
    char32_t smallest;  // smaller values would be overlong forms
};

Sequence sequenceStartedBy(unsigned char lead) {
    if (lead < 0x80)
        return {1, 0x7F, 0};
    if (lead < 0xC0)
        return {0, 0, 0};
    if (lead < 0xE0)
        return {2, 0x1F, 0x80};
    if (lead < 0xF0)
        return {3, 0x0F, 0x800};
    if (lead < 0xF8)
        return {4, 0x07, 0x10000};
    return {0, 0, 0};
}

}  // namespace

char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const Sequence s = sequenceStartedBy(byte(at));
    // Checking the length first keeps the loop from reading past the end of the text.
    bool valid = s.length != 0 && text.size() - at >= s.length;
    char32_t code = valid ? byte(at) & s.payload : 0;
    for (std::size_t k = 1; valid && k < s.length; ++k) {
        valid = (byte(at + k) & 0xC0) == 0x80;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    valid = valid && code >= s.smallest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
        // Skipping one byte lets a character right after a broken sequence still be read.
        ++at;
        return kReplacementCharacter;
    }
    at += s.length;
    return code;
}

}  // namespace tb
