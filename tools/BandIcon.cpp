// Draws the program's icon: the band figure as it shows during a drag, the frame and the six
// 45-degree wedges in exclusive-or with the gray pattern, on white, through the toolbox's own
// port, so the icon shows exactly the pixels the program draws. Written as a PNG file.
//
// Usage: band-icon SIZE FILE   (a SIZE x SIZE image)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "Png.h"
#include "core/Port.h"

namespace {

constexpr int kSmallest = 16;
constexpr int kLargest = 1024;

void drawBand(tb::Port& port) {
    const int size = port.bounds().width();
    const int margin = size / 16;
    const auto edge = [](int v) { return static_cast<std::int16_t>(v); };
    const tb::Rect band{edge(margin), edge(margin), edge(size - margin), edge(size - margin)};

    port.pen().mode = tb::TransferMode::Xor;
    port.pen().pattern = tb::Pattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    port.frameRect(band);
    for (int angle = 0; angle < 360; angle += 60)
        port.paintArc(band, angle, 45);
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0;
    const std::string_view text = argc == 3 ? argv[1] : "";
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (argc != 3 || error != std::errc() || end != text.data() + text.size() || size < kSmallest ||
        size > kLargest) {
        std::fprintf(stderr, "band-icon: usage: band-icon SIZE FILE, SIZE from %d to %d\n",
                     kSmallest, kLargest);
        return 1;
    }

    tb::Port port(size, size);
    drawBand(port);
    const std::string failure = tools::writePng(argv[2], port.pixels());
    if (!failure.empty()) {
        std::fprintf(stderr, "band-icon: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
