// A sans font found through fontconfig and rendered by FreeType as one-bit glyphs, so text is
// crisp and every pixel it touches is either left alone or set to one colour.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Geometry.h"
#include "core/LiveCount.h"
#include "core/PixelBuffer.h"
#include "core/Port.h"
#include "core/Result.h"

namespace tb {

class Font : public Counted<Font> {
  public:
    // The system's sans font at `pixelSize` pixels per em.
    static Result<std::unique_ptr<Font>> findSans(int pixelSize);
    // The face at `index` in `file`.
    static Result<std::unique_ptr<Font>> open(const std::filesystem::path& file, int index,
                                              int pixelSize);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Pixels above the baseline, and below it, that a line of text may use.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int lineHeight() const { return lineHeight_; }

    // How far drawing `text` advances the pen.
    int measure(std::string_view text) const;
    // Draws `text` (UTF-8) with its baseline at `baseline`, starting at `x`, setting the glyphs'
    // pixels that lie inside `clip` to `colour`, and reports them to the port as changed.
    void draw(Port& port, std::string_view text, int x, int baseline, const Box& clip,
              Pixel colour) const;

  private:
    struct Library;
    struct Face;
    Font(std::unique_ptr<Library> library, std::unique_ptr<Face> face);

    std::unique_ptr<Library> library_;
    std::unique_ptr<Face> face_;
    int ascent_ = 0;
    int descent_ = 0;
    int lineHeight_ = 0;
};

}  // namespace tb
