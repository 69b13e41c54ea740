// Dialog templates: what a dialog's window and items look like, read from the application's
// resource file. The file is JSON of this shape (every field shown is required, and no field
// may be given twice):
//
//   { "dialogs": [ { "id": 1234, "title": "Elastrack",
//                    "bounds": { "top": 80, "left": 80, "bottom": 480, "right": 600 },
//                    "items": [ { "kind": "button", "enabled": true, "text": "Done",
//                                 "rect": { "top": 360, "left": 420, "bottom": 384, "right": 500 }
//                                 },
//                               ... ] } ] }
//
// An item's kind is "button", "staticText" or "userItem"; buttons and static texts have a "text",
// user items have none. IDs and edges are whole numbers, written without a point or an exponent,
// that fit in signed 16 bits; rectangles are normalised. The window bounds are in global
// coordinates, item rectangles in the window's local ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Geometry.h"
#include "core/Result.h"

namespace tb {

enum class ItemKind { Button, StaticText, UserItem };

struct DialogItem {
    ItemKind kind = ItemKind::UserItem;
    Rect rect;
    bool enabled = false;
    std::string text;
    friend bool operator==(const DialogItem&, const DialogItem&) = default;
};

struct DialogTemplate {
    std::int16_t id = 0;
    std::string title;
    Rect bounds;
    // Item 1 is items[0].
    std::vector<DialogItem> items;
    friend bool operator==(const DialogTemplate&, const DialogTemplate&) = default;
};

// The template with the asked-for ID; none when the file is well formed but holds no such
// template; or, when the file cannot be read or is malformed, one line naming the file and the
// fault.
using TemplateLookup = Result<std::optional<DialogTemplate>>;

// Limits that keep any file, however odd, cheap to load and to draw.
inline constexpr std::size_t kMaxResourceFileBytes = 1 << 20;
inline constexpr int kMaxWindowSide = 4096;
inline constexpr std::size_t kMaxItems = 255;
inline constexpr std::size_t kMaxTextBytes = 255;

// Checks the whole file, then looks for the template `id`. Only a regular file is read; anything
// else (a FIFO, a device, a socket) is refused at once, never waited on. Never throws.
TemplateLookup loadDialogTemplate(const std::filesystem::path& file, int id) noexcept;
// The same on bytes already read; `fileName` is what messages call the file.
TemplateLookup parseDialogTemplate(std::string_view bytes, int id,
                                   std::string_view fileName) noexcept;

}  // namespace tb
