// How the toolbox's values read in a failed test, instead of their bytes. GoogleTest finds these
// by argument-dependent lookup, so they live in the toolbox's namespace; a test streams them
// into its own messages the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <vector>

#include "core/Geometry.h"
#include "core/Pattern.h"
#include "core/PixelBuffer.h"
#include "core/Region.h"
#include "dialogs/Window.h"
#include "host/Host.h"
#include "host/headless/HeadlessHost.h"
#include "resources/DialogTemplate.h"

namespace tb {

// Left and top, then width and height: [x,y wxh].
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
    // A box with left 40, top 30, right 90 and bottom 70 reads [40,30 50x40].
    return os << '[' << b.left << ',' << b.top << ' ' << b.width() << 'x' << b.height() << ']';
}

// The program's record, fields named, in its own order.
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "{top " << r.top << ", left " << r.left << ", bottom " << r.bottom << ", right "
              << r.right << '}';
}

// Vertical comes first, the reverse of the order in GlobalPoint and LocalPoint, so the fields are
// named.
inline std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << "{v " << p.v << ", h " << p.h << '}';
}

inline std::ostream& operator<<(std::ostream& os, const GlobalPoint& p) {
    return os << '(' << p.x << ", " << p.y << ')';
}

// The word "local" tells these coordinates from a GlobalPoint, which prints as the bare pair.
inline std::ostream& operator<<(std::ostream& os, const LocalPoint& p) {
    return os << "local (" << p.x << ", " << p.y << ')';
}

// The count covers all the boxes but at most eight are listed; a region of nine shows eight and
// then the dots.
inline std::ostream& operator<<(std::ostream& os, const Region& r) {
    constexpr std::size_t kShown = 8;
    os << "region of " << r.boxes().size() << (r.boxes().size() == 1 ? " box" : " boxes");
    for (std::size_t i = 0; i < r.boxes().size() && i < kShown; ++i)
        os << ' ' << r.boxes()[i];
    if (r.boxes().size() > kShown)
        os << " ...";
    return os;
}

// 64-bit FNV-1a over the pixels: two images that print the same hash hold the same pixels.
inline std::uint64_t pixelHash(const PixelBuffer& p) {
    // The size is not hashed: a 2x3 and a 3x2 image with the same run of pixels get the same
    // value, which is why the printer below puts the size beside it.
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const Pixel pixel : p.pixels()) {
        // Bytes are taken by shifting, lowest first, rather than from memory, so the hash does not
        // depend on the machine's byte order.
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (pixel >> shift) & 0xFF;
            h *= 0x100000001b3u;
        }
    }
    return h;
}

// Its size, a hash of all its pixels and the first few of them.
inline std::ostream& operator<<(std::ostream& os, const PixelBuffer& p) {
    constexpr std::size_t kShown = 4;
    // Base and fill stay set on a stream until changed. Without putting them back, numbers the
    // test prints afterwards would come out in hexadecimal.
    const std::ios::fmtflags flags = os.flags();
    const char fill = os.fill();
    // The size goes out before std::hex takes effect, so it follows the caller's base, normally
    // decimal. The width applies to one value only and is therefore set again for each pixel.
    os << p.width() << 'x' << p.height() << " pixels, hash " << std::hex << std::setfill('0')
       << std::setw(16) << pixelHash(p);
    if (!p.pixels().empty()) {
        os << ", first";
        for (std::size_t i = 0; i < p.pixels().size() && i < kShown; ++i)
            os << ' ' << std::setw(8) << p.pixels()[i];
        if (p.pixels().size() > kShown)
            os << " ...";
    }
    os.flags(flags);
    os.fill(fill);
    return os;
}

// Two digits for each row, in array order: a checkerboard of alternating 0xAA and 0x55 reads
// AA55AA55AA55AA55.
inline std::ostream& operator<<(std::ostream& os, const Pattern& p) {
    const std::ios::fmtflags flags = os.flags();
    const char fill = os.fill();
    os << std::hex << std::uppercase << std::setfill('0');
    // Without the cast a std::uint8_t would be printed as a character.
    for (const std::uint8_t row : p.pat)
        os << std::setw(2) << static_cast<int>(row);
    os.flags(flags);
    os.fill(fill);
    return os;
}

// There is no default case, so a compiler can warn when an enumerator is missing. A value outside
// the enumeration leaves the switch and is printed as its number. The other printers of
// enumerations here work the same way.
inline std::ostream& operator<<(std::ostream& os, TransferMode m) {
    switch (m) {
        case TransferMode::Copy:
            return os << "Copy";
        case TransferMode::Or:
            return os << "Or";
        case TransferMode::Xor:
            return os << "Xor";
        case TransferMode::Clear:
            return os << "Clear";
    }
    return os << "mode " << static_cast<int>(m);
}

// Built from the two printers above, for example "Xor pen, pattern AA55AA55AA55AA55".
inline std::ostream& operator<<(std::ostream& os, const Pen& p) {
    return os << p.mode << " pen, pattern " << p.pattern;
}

inline std::ostream& operator<<(std::ostream& os, ItemKind k) {
    switch (k) {
        case ItemKind::Button:
            return os << "button";
        case ItemKind::StaticText:
            return os << "static text";
        case ItemKind::UserItem:
            return os << "user item";
    }
    return os << "kind " << static_cast<int>(k);
}

// The text is quoted, and left out altogether when empty, so an item without text does not end in
// a bare pair of quotes.
inline std::ostream& operator<<(std::ostream& os, const DialogItem& item) {
    os << (item.enabled ? "enabled " : "disabled ") << item.kind << ' ' << item.rect;
    return item.text.empty() ? os : os << " \"" << item.text << '"';
}

// Items are numbered from 1, so items[0] is printed as "1.".
inline std::ostream& operator<<(std::ostream& os, const DialogTemplate& t) {
    os << "dialog " << t.id << " \"" << t.title << "\" " << t.bounds << ", items:";
    for (std::size_t i = 0; i < t.items.size(); ++i)
        os << ' ' << i + 1 << ". " << t.items[i] << ';';
    return os;
}

inline std::ostream& operator<<(std::ostream& os, KeyCode k) {
    switch (k) {
        case KeyCode::Return:
            return os << "Return";
        case KeyCode::Enter:
            return os << "Enter";
        case KeyCode::Escape:
            return os << "Escape";
        case KeyCode::Other:
            return os << "another key";
    }
    return os << "key " << static_cast<int>(k);
}

inline std::ostream& operator<<(std::ostream& os, const ScriptStep& s) {
    switch (s.kind) {
        case ScriptStep::Kind::Move:
            return os << "move to " << s.pointer;
        case ScriptStep::Kind::Hold:
            return os << "hold";
        case ScriptStep::Kind::Press:
            // A press carries two points. The second is added only when it differs from the first,
            // so a press that stays in place reads as one position.
            os << "press at " << s.eventAt;
            return s.pointer == s.eventAt ? os : os << " then to " << s.pointer;
        case ScriptStep::Kind::Release:
            return os << "release at " << s.pointer;
        // The key's name stands alone here, as the KeyCode printer gives it.
        case ScriptStep::Kind::Key:
            return os << s.key;
        case ScriptStep::Kind::Close:
            return os << "close";
    }
    return os << "step " << static_cast<int>(s.kind);
}

// Its steps, one after the other; holds in a row are counted.
inline std::ostream& operator<<(std::ostream& os, const Script& script) {
    const std::vector<ScriptStep>& steps = script.steps();
    os << '[';
    // Each turn handles one step or one whole run of holds, and same starts at 1, so i always
    // advances. A move, three holds and a close read "[move to (5, 7), hold x3, close]"; an empty
    // script reads "[]".
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t same = 1;
        // Only holds are joined, since they carry nothing that is printed; two equal moves in a
        // row stay separate. The bound is tested before the next step is read, so a run may reach
        // the end of the script.
        while (steps[i].kind == ScriptStep::Kind::Hold && i + same < steps.size() &&
               steps[i + same].kind == ScriptStep::Kind::Hold)
            ++same;
        os << (i == 0 ? "" : ", ") << steps[i];
        if (same > 1)
            os << " x" << same;
        i += same;
    }
    return os << ']';
}

}  // namespace tb
