/*
 * Turns UTF-8 text into horizontal runs of one colour on a port. findSans settles on a font file
 * and hands it to open, which starts FreeType, loads the face and sets its size before
 * constructing the Font, because the constructor reads the sized metrics. measure and draw then
 * step through the text with nextCodePoint and load one glyph after another into the face's single
 * glyph slot. Each load replaces the glyph before it, so even these const methods change shared
 * state, and calls on one Font must not overlap across threads.
 */
#include "Font.h"

#include <algorithm>
#include <system_error>

// Built with TB_SANS_FONT_FILE (in the browser, where there is no fontconfig), the sans font is
// that file; built with TB_SANS_FONT_BESIDE_PROGRAM (on Windows, which has no such font), it is
// the file of that name beside the running program; otherwise fontconfig finds it.
#if defined(TB_SANS_FONT_FILE) || defined(TB_SANS_FONT_BESIDE_PROGRAM)
#define TB_SANS_FONT_SHIPPED
#else
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Utf8.h"
#include "core/ProgramFile.h"

namespace tb {

struct Font::Library {
    FT_Library handle = nullptr;
    ~Library() {
        if (handle != nullptr)
            FT_Done_FreeType(handle);
    }
};

// A face belongs to its library and must be released first. Font declares library_ before face_,
// and open creates its locals in that order, so reverse destruction keeps the rule.
struct Font::Face {
    FT_Face handle = nullptr;
    ~Face() {
        if (handle != nullptr)
            FT_Done_Face(handle);
    }
};

namespace {

constexpr int kSmallestSize = 1;
constexpr int kLargestSize = 256;

// Rounds a 26.6 fixed-point distance to whole pixels.
int pixels(FT_Pos distance) {
    // Adding 32, half a pixel in 64ths, before the shift rounds to nearest: 95 gives 127 >> 6 = 1,
    // and 100 gives 132 >> 6 = 2.
    return static_cast<int>((distance + 32) >> 6);
}

// Loads the glyph of `code` hinted for one-bit output, and renders it when asked.
bool loadGlyph(FT_Face face, char32_t code, bool render) {
    // A character the font lacks has index 0, the font's missing-glyph shape, which is loaded like
    // any other.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0)
        return false;
    return !render || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0;
}

// Control characters have no glyph worth showing.
bool drawn(char32_t code) {
    // Tabs and line breaks fall below 0x20, so they neither draw nor move the pen.
    return code >= 0x20 && code != 0x7F;
}

#ifndef TB_SANS_FONT_SHIPPED
template <typename T, void (*Release)(T*)>
struct Releaser {
    void operator()(T* object) const { Release(object); }
};

using ConfigHandle = std::unique_ptr<FcConfig, Releaser<FcConfig, FcConfigDestroy>>;
using PatternHandle = std::unique_ptr<FcPattern, Releaser<FcPattern, FcPatternDestroy>>;
#endif

}  // namespace

Font::Font(std::unique_ptr<Library> library, std::unique_ptr<Face> face)
    : library_(std::move(library)), face_(std::move(face)) {
    const FT_Size_Metrics& metrics = face_->handle->size->metrics;
    ascent_ = pixels(metrics.ascender);
    // FreeType gives the descender as negative below the baseline; descent_ is kept positive.
    descent_ = pixels(-metrics.descender);
    // Ascent and descent are rounded separately and may together exceed the rounded height: 864
    // and 224 give 14 + 4 = 18, while a height of 1088 gives 17. The larger value keeps lines from
    // overlapping.
    lineHeight_ = std::max(pixels(metrics.height), ascent_ + descent_);
}

// Defined here because the header only declares Library and Face, and unique_ptr needs the
// complete types to delete them.
Font::~Font() = default;

#if defined(TB_SANS_FONT_FILE)
Result<std::unique_ptr<Font>> Font::findSans(int pixelSize) {
    return open(TB_SANS_FONT_FILE, 0, pixelSize);
}
#elif defined(TB_SANS_FONT_BESIDE_PROGRAM)
Result<std::unique_ptr<Font>> Font::findSans(int pixelSize) {
    const std::filesystem::path program = runningProgram();
    if (program.empty())
        return Failure{
            "the program cannot tell where it is, so it cannot find " TB_SANS_FONT_BESIDE_PROGRAM};
    const std::filesystem::path file = program.parent_path() / TB_SANS_FONT_BESIDE_PROGRAM;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return Failure{"no sans font found: " + file.string() + " is missing"};
    return open(file, 0, pixelSize);
}
#else
Result<std::unique_ptr<Font>> Font::findSans(int pixelSize) {
    // A configuration of our own, released below, rather than fontconfig's process-wide one.
    const ConfigHandle config(FcInitLoadConfigAndFonts());
    if (!config)
        return Failure{"fontconfig could not load its configuration"};
    const PatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    if (!pattern)
        return Failure{"fontconfig could not make a font pattern"};
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern with the
    // configuration's rules and the defaults already applied.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const PatternHandle match(FcFontMatch(config.get(), pattern.get(), &result));
    // The string stays owned by the match pattern, so it may be used only while `match` lives, as
    // it does through the call to open.
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
        file == nullptr) {
        return Failure{"no sans font found through fontconfig"};
    }
    // The index picks a face inside a collection file; without one, the first face is used.
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    return open(reinterpret_cast<const char*>(file), index, pixelSize);
}
#endif

Result<std::unique_ptr<Font>> Font::open(const std::filesystem::path& file, int index,
                                         int pixelSize) {
    auto library = std::make_unique<Library>();
    if (FT_Init_FreeType(&library->handle) != 0) {
        library->handle = nullptr;
        return Failure{"FreeType could not be started"};
    }
    auto face = std::make_unique<Face>();
    // FreeType takes a narrow name; on Windows that is the name in the system's code page.
    if (FT_New_Face(library->handle, file.string().c_str(), index, &face->handle) != 0) {
        face->handle = nullptr;
        return Failure{file.string() + " is not a font FreeType can read"};
    }
    const auto size = static_cast<FT_UInt>(std::clamp(pixelSize, kSmallestSize, kLargestSize));
    // A width of 0 means the same as the height. A font with only fixed bitmap sizes can refuse
    // the size.
    if (FT_Set_Pixel_Sizes(face->handle, 0, size) != 0) {
        return Failure{file.string() + " has no face of " + std::to_string(size) + " pixels"};
    }
    return std::unique_ptr<Font>(new Font(std::move(library), std::move(face)));
}

int Font::measure(std::string_view text) const {
    int width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t code = nextCodePoint(text, at);
        if (drawn(code) && loadGlyph(face_->handle, code, false)) {
            // Each advance is rounded alone, as in draw, so the sum follows the pen: three
            // advances of 410 give 6 + 6 + 6 = 18, where rounding their total would give 19.
            width += pixels(face_->handle->glyph->advance.x);
        }
    }
    return width;
}

void Font::draw(Port& port, std::string_view text, int x, int baseline, const Box& clip,
                Pixel colour) const {
    port.paint({colour, false}, [&](PaintTarget& target) {
        const Box area = intersect(clip, target.reach());
        for (std::size_t at = 0; at < text.size();) {
            const char32_t code = nextCodePoint(text, at);
            if (!drawn(code) || !loadGlyph(face_->handle, code, true))
                continue;
            const FT_GlyphSlot slot = face_->handle->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // A blank glyph such as a space has no rows to paint but still advances the pen below.
            // A positive pitch means the rows are stored from the top down.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && bitmap.pitch > 0) {
                const int left = x + slot->bitmap_left;
                // bitmap_top counts upward from the baseline while y grows downward: baseline 20
                // and bitmap_top 9 put the first row at 11.
                const int top = baseline - slot->bitmap_top;
                const Box glyph =
                    intersect(Box::ltrb(left, top, left + static_cast<int>(bitmap.width),
                                        top + static_cast<int>(bitmap.rows)),
                              area);
                // The glyph's rows as runs of ink.
                for (int py = glyph.top; py < glyph.bottom; ++py) {
                    // Rows and columns are counted from the unclipped corner, so a glyph cut by
                    // `area` still reads its own bits.
                    const unsigned char* row = bitmap.buffer + (py - top) * bitmap.pitch;
                    const auto ink = [&](int px) {
                        const int column = px - left;
                        // The leftmost pixel is the highest bit: column 10 is byte 1, mask 0x80 >>
                        // 2 = 0x20.
                        return (row[column >> 3] & (0x80 >> (column & 7))) != 0;
                    };
                    for (int px = glyph.left; px < glyph.right;) {
                        if (!ink(px)) {
                            ++px;
                            continue;
                        }
                        const int from = px;
                        while (px < glyph.right && ink(px))
                            ++px;
                        // The run ends before `px`, which is the first pixel without ink or the
                        // clipped edge.
                        target.span(py, from, px);
                    }
                }
            }
            x += pixels(slot->advance.x);
        }
    });
}

}  // namespace tb
