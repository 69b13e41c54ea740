/*
 * Tries the hints in turn and returns at the first usable one; a bad toolbox setting is an error,
 * while an unusable desktop hint falls through to the next.
 */
#include "DisplayScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tb {

namespace {

std::optional<long> wholeNumber(const char* text) {
    if (text == nullptr)
        return std::nullopt;
    const std::string_view s(text);
    long value = 0;
    // The whole text must be the number: "2.5", "+2", " 2", empty text and values too big for a
    // long all give none.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

int kept(long scale) {
    return static_cast<int>(std::clamp<long>(scale, 1, kMaxDisplayScale));
}

}  // namespace

Result<int> chooseScale(const ScaleHints& hints) {
    if (hints.toolboxScale != nullptr && *hints.toolboxScale != '\0') {
        const std::optional<long> k = wholeNumber(hints.toolboxScale);
        if (!k || *k < 1 || *k > kMaxDisplayScale) {
            return Failure{"TOOLBOX_SCALE must be a whole number from 1 to " +
                           std::to_string(kMaxDisplayScale) + ", not \"" +
                           std::string(hints.toolboxScale).substr(0, 40) + "\""};
        }
        return static_cast<int>(*k);
    }
    if (hints.outputScale > 0)
        return kept(hints.outputScale);
    if (hints.xftDpi != nullptr) {
        char* end = nullptr;
        const double dpi = std::strtod(hints.xftDpi, &end);
        // Text with no number leaves `end` at its start and falls through. 144 gives 1.5, rounded
        // to 2; 40 gives 0, which `kept` raises to 1.
        if (end != hints.xftDpi && std::isfinite(dpi) && dpi > 0)
            return kept(std::lround(dpi / 96.0));
    }
    if (const std::optional<long> gdk = wholeNumber(hints.gdkScale); gdk && *gdk > 0)
        return kept(*gdk);
    return 1;
}

}  // namespace tb
