// The drawing calls on arbitrary input: frames and wedges of any signed 16-bit rectangle and
// angles, in every transfer mode (and numbers that are no mode), with any pattern, on a small
// port whose visible region is a few boxes, changed between shapes.
//
// Each shape's coverage comes from drawing it once more on a white scratch port in Or mode with
// the black pattern: the pixels that turn black. From the coverage and the pen, a model buffer
// says what every pixel of the port must be, whatever the mode. The port under test holds its
// exclusive-or spans back as it likes; whenever the input asks to look, its pixels must equal
// the model's. Beyond that:
// - a shape covers only pixels of its rectangle that the visible region holds, so everything
//   else in the buffer is a guard that must never change (AddressSanitizer guards the memory
//   around it);
// - a flush sends only disjoint boxes inside the buffer, and afterwards the screen shows the
//   model wherever the visible region lets it (parts hidden while they changed stay as they
//   were shown);
// - the whole sequence drawn twice in exclusive-or, with or without looking in between,
//   restores every pixel.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Require.h"
#include "core/Port.h"

namespace {

using tb::Box;
using tb::Pixel;
using tb::PixelBuffer;

constexpr int kMaxWidth = 140;  // past two 64-column words of the held layer's row of bits
constexpr int kMaxHeight = 72;  // shapes that start and end on many rows, some beyond the port
constexpr int kMaxSteps = 24;

struct Shape {
    bool wedge = false;
    tb::Rect rect;
    int startAngle = 0;
    int arcAngle = 0;
};

void draw(tb::Port& port, const Shape& shape) {
    if (shape.wedge) {
        port.paintArc(shape.rect, shape.startAngle, shape.arcAngle);
    } else {
        port.frameRect(shape.rect);
    }
}

// A screen that keeps what it was shown, and checks that it is only ever shown the buffer.
class MirrorScreen : public tb::Screen {
  public:
    explicit MirrorScreen(const PixelBuffer& start) : shown(start) {}

    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override {
        for (std::size_t i = 0; i < areas.size(); ++i) {
            require(!areas[i].empty());
            require(tb::intersect(areas[i], pixels.bounds()) == areas[i]);
            for (std::size_t j = 0; j < i; ++j)
                require(tb::intersect(areas[i], areas[j]).empty());
            shown.copyFrom(pixels, areas[i]);
        }
    }

    PixelBuffer shown;
};

std::int16_t edge(FuzzedDataProvider& input, bool near, int size) {
    if (near)
        return input.ConsumeIntegralInRange<std::int16_t>(-6, static_cast<std::int16_t>(size + 6));
    return input.ConsumeIntegral<std::int16_t>();
}

Shape shapeFrom(FuzzedDataProvider& input, int width, int height) {
    Shape s;
    s.wedge = input.ConsumeBool();
    const bool near = input.ConsumeBool();
    s.rect.top = edge(input, near, height);
    s.rect.left = edge(input, near, width);
    s.rect.bottom = edge(input, near, height);
    s.rect.right = edge(input, near, width);
    s.startAngle = input.ConsumeIntegral<std::int16_t>();
    s.arcAngle = input.ConsumeIntegral<std::int16_t>();
    return s;
}

// A region of up to three boxes that may reach past the port; the port keeps what lies inside.
// With no boxes, the port less a guard margin of up to three pixels.
tb::Region regionFrom(FuzzedDataProvider& input, int width, int height) {
    const int boxes = input.ConsumeIntegralInRange(0, 3);
    if (boxes == 0) {
        const int margin = input.ConsumeIntegralInRange(0, 3);
        return tb::Region(Box::ltrb(margin, margin, width - margin, height - margin));
    }
    tb::Region region;
    for (int i = 0; i < boxes; ++i) {
        const int left = input.ConsumeIntegralInRange(-4, width + 4);
        const int top = input.ConsumeIntegralInRange(-4, height + 4);
        const int right = input.ConsumeIntegralInRange(left, width + 4);
        region.add(Box::ltrb(left, top, right, input.ConsumeIntegralInRange(top, height + 4)));
    }
    return region;
}

// The checks' own loops over every pixel teach the fuzzer nothing about the toolbox, and
// tracing their comparisons would take most of its time.
#define UNTRACED [[clang::no_sanitize("coverage")]]

// Which pixels the shape covers: those it turns black on a white port through the direct path.
UNTRACED std::vector<char> coverage(tb::Port& scratch, const Shape& shape) {
    // White all over, where the shape may not go too: fills are clipped like shapes.
    const tb::Region visible = scratch.visibleRegion();
    scratch.setVisibleRegion(tb::Region(scratch.bounds()));
    scratch.fillBox(scratch.bounds(), tb::kWhite);
    scratch.setVisibleRegion(visible);
    scratch.pen() = {tb::TransferMode::Or, tb::kBlackPattern};
    draw(scratch, shape);
    const PixelBuffer& pixels = scratch.pixels();
    std::vector<char> covered(pixels.pixels().size());
    for (std::size_t i = 0; i < covered.size(); ++i)
        covered[i] = pixels.pixels()[i] == tb::kBlack;
    return covered;
}

// What the pen makes of a covered pixel.
UNTRACED Pixel penned(const tb::Pen& pen, int x, int y, Pixel before) {
    const bool on = pen.pattern.bit(x, y);
    switch (pen.mode) {
        case tb::TransferMode::Copy:
            return on ? tb::kBlack : tb::kWhite;
        case tb::TransferMode::Or:
            return on ? tb::kBlack : before;
        case tb::TransferMode::Xor:
            return on ? before ^ tb::kColourBits : before;
        case tb::TransferMode::Clear:
            return on ? tb::kWhite : before;
    }
    return before;
}

// Puts the shape into the model: the pen applied to every pixel it covers, each of which must
// lie in its rectangle and in the visible region.
UNTRACED void drawModel(PixelBuffer& model, const std::vector<char>& covered, const Shape& shape,
                        const tb::Region& visible, const tb::Pen& pen) {
    const Box inRect = tb::intersect(Box::fromRect(shape.rect), model.bounds());
    for (int y = 0; y < model.height(); ++y) {
        Pixel* row = model.row(y);
        for (int x = 0; x < model.width(); ++x) {
            if (!covered[static_cast<std::size_t>(y) * model.width() + x])
                continue;
            require(inRect.contains(x, y) && visible.contains(x, y));
            row[x] = penned(pen, x, y, row[x]);
        }
    }
}

UNTRACED PixelBuffer background(int width, int height, std::uint32_t seed) {
    PixelBuffer pixels(width, height);
    std::uint32_t state = seed | 1;
    for (int y = 0; y < height; ++y) {
        Pixel* row = pixels.row(y);
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            row[x] = state;  // the top byte too: exclusive-or must leave it alone
        }
    }
    return pixels;
}

// Whether the two buffers agree on the pixels of `region`.
UNTRACED bool sameWithin(const PixelBuffer& a, const PixelBuffer& b, const tb::Region& region) {
    for (const Box& box : region.boxes()) {
        for (int y = box.top; y < box.bottom; ++y) {
            if (!std::equal(a.row(y) + box.left, a.row(y) + box.right, b.row(y) + box.left))
                return false;
        }
    }
    return true;
}

void paint(tb::Port& port, const PixelBuffer& pixels) {
    port.drawImage(pixels, 0, 0);
}

// Draws every shape in exclusive-or with its own pattern, twice over, and checks that the
// pixels come back; `look` settles the held spans between the two passes.
void checkDrawnTwiceRestores(int width, int height, const tb::Region& visible,
                             const std::vector<Shape>& shapes,
                             const std::vector<tb::Pattern>& patterns, const PixelBuffer& start,
                             bool look) {
    tb::Port port(width, height);
    paint(port, start);
    port.setVisibleRegion(visible);
    port.pen().mode = tb::TransferMode::Xor;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            port.pen().pattern = patterns[i];
            draw(port, shapes[i]);
        }
        if (look && pass == 0)
            port.pixels();
    }
    require(port.pixels() == start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int width = input.ConsumeIntegralInRange(1, kMaxWidth);
    const int height = input.ConsumeIntegralInRange(1, kMaxHeight);
    const PixelBuffer start = background(width, height, input.ConsumeIntegral<std::uint32_t>());
    tb::Region visible = regionFrom(input, width, height);

    MirrorScreen screen(start);
    tb::Port port(width, height, &screen);
    tb::Port scratch(width, height);
    // The whole background first: drawing images is clipped to the visible region too.
    paint(port, start);
    port.flush(tb::Region(port.bounds()));
    port.setVisibleRegion(visible);
    scratch.setVisibleRegion(visible);
    PixelBuffer model = start;

    std::vector<Shape> shapes;
    std::vector<tb::Pattern> patterns;
    while (input.remaining_bytes() > 0 && static_cast<int>(shapes.size()) < kMaxSteps) {
        if (input.ConsumeIntegralInRange(0, 7) == 0) {
            // A new visible region, for the shapes that follow.
            visible = regionFrom(input, width, height);
            port.setVisibleRegion(visible);
            scratch.setVisibleRegion(visible);
        }
        if (const auto mode = tb::transferModeFromNumber(input.ConsumeIntegralInRange(-1, 4)))
            port.pen().mode = *mode;
        if (input.ConsumeBool()) {
            for (std::uint8_t& row : port.pen().pattern.pat)
                row = input.ConsumeIntegral<std::uint8_t>();
        }
        const Shape shape = shapeFrom(input, width, height);
        shapes.push_back(shape);
        patterns.push_back(port.pen().pattern);

        drawModel(model, coverage(scratch, shape), shape, visible, port.pen());
        draw(port, shape);

        if (input.ConsumeBool()) {
            require(port.pixels() == model);
            port.flush(visible);
            require(sameWithin(screen.shown, model, port.visibleRegion()));
        }
    }
    require(port.pixels() == model);
    port.flush(tb::Region(port.bounds()));
    require(sameWithin(screen.shown, model, port.visibleRegion()));

    checkDrawnTwiceRestores(width, height, visible, shapes, patterns, start, false);
    checkDrawnTwiceRestores(width, height, visible, shapes, patterns, start, true);
    return 0;
}
