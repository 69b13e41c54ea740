// The resource loader on arbitrary bytes. Whatever the file holds, parsing it gives a template
// that keeps every promise of the format, no template, or one clear line naming the file and
// the fault; it never throws, crashes, or touches memory it does not own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "Require.h"
#include "resources/DialogTemplate.h"

namespace {

constexpr std::string_view kFileName = "fuzzed.json";
// Far more than any message needs; a message longer than this is not a clear line.
constexpr std::size_t kLongestMessage = 400;

bool normalised(const tb::Rect& r) {
    return r.top <= r.bottom && r.left <= r.right;
}

void checkMessage(const std::string& message) {
    require(message.size() > kFileName.size() + 2);
    require(message.size() <= kLongestMessage);
    require(message.compare(0, kFileName.size() + 2, std::string(kFileName) + ": ") == 0);
    for (const char c : message)
        require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

void checkTemplate(const tb::DialogTemplate& d, int id) {
    require(d.id == id);
    require(d.title.size() <= tb::kMaxTextBytes);
    require(normalised(d.bounds));
    const tb::Box window = tb::Box::fromRect(d.bounds);
    require(!window.empty() && window.width() <= tb::kMaxWindowSide &&
            window.height() <= tb::kMaxWindowSide);
    require(!d.items.empty() && d.items.size() <= tb::kMaxItems);
    for (const tb::DialogItem& item : d.items) {
        require(normalised(item.rect));
        require(item.text.size() <= tb::kMaxTextBytes);
        require(item.kind != tb::ItemKind::UserItem || item.text.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kId = 1234;
    // libFuzzer hands over the bytes in an allocation of exactly their size, so a read one
    // byte past the end is caught; the text is not terminated, as a file's is not.
    const tb::TemplateLookup lookup = tb::parseDialogTemplate(
        std::string_view(reinterpret_cast<const char*>(data), size), kId, kFileName);

    if (!lookup) {
        checkMessage(lookup.error());
    } else if (*lookup) {
        checkTemplate(**lookup, kId);
    }
    return 0;
}
