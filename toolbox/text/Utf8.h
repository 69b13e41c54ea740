// Reading UTF-8 text one code point at a time.
#pragma once

#include <string_view>

namespace tb {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point starting at `text[at]` (`at` inside `text`), advancing `at` past it. A malformed
// sequence gives the replacement character and advances by one byte, so every input makes progress.
char32_t nextCodePoint(std::string_view text, std::size_t& at);

}  // namespace tb
