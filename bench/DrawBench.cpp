// What a drag costs: one band figure, one whole drag step, and a flush, on window sizes from
// 640x480 to 3840x2160. Each case reports time per operation and pixels per second, the pixels
// being those of the band's bounding box that lie inside the window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Elastrack.h"
#include "core/Port.h"
#include "host/headless/HeadlessHost.h"
#include "runtime/Context.h"

namespace {

const Pattern kGray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

enum class Band { Big, Small, Far };

// A headless window of the given size with its port current and the tracker's pen set.
struct Stage {
    Stage(int width, int height)
        : context(std::make_unique<tb::HeadlessHost>()),
          window(context.host().openWindow({"bench", tb::Box::fromSize(width, height)})),
          port(width, height, window.get()) {
        tb::setContext(&context);
        port.fillBox(port.bounds(), tb::kWhite);
        port.flush(port.visibleRegion());
        SetPort(&port);
        PenMode(srcXor);
        PenPat(&kGray);
    }
    ~Stage() { tb::setContext(nullptr); }

    tb::Context context;
    std::unique_ptr<tb::HostWindow> window;
    tb::Port port;
};

// The band rectangle for a case, and how far its corner moves between drag steps.
Rect bandFor(Band band, int w, int h, int step) {
    const int wobble = step % 2;
    switch (band) {
        case Band::Big:
            return {static_cast<short>(h / 20), static_cast<short>(w / 20),
                    static_cast<short>(h * 19 / 20 - wobble),
                    static_cast<short>(w * 19 / 20 - wobble)};
        case Band::Small:
            return {static_cast<short>(h / 2 - 25), static_cast<short>(w / 2 - 25),
                    static_cast<short>(h / 2 + 25 - wobble),
                    static_cast<short>(w / 2 + 25 - wobble)};
        case Band::Far:
            break;
    }
    return {static_cast<short>(h / 8), static_cast<short>(w / 8),
            static_cast<short>(30000 - wobble), static_cast<short>(30000 - wobble)};
}

double visiblePixels(const Rect& r, int w, int h) {
    Rect n = r;
    CheckRect(&n);
    return static_cast<double>(tb::intersect(tb::Box::fromRect(n), tb::Box::fromSize(w, h)).area());
}

void setSize(benchmark::State& state, int& w, int& h) {
    w = static_cast<int>(state.range(0));
    h = static_cast<int>(state.range(1));
}

// One figure drawn in exclusive-or with its pixels settled, so every pixel of the figure is
// combined (each pair of iterations leaves the port as it started).
void BM_Figure(benchmark::State& state, Band band) {
    int w, h;
    setSize(state, w, h);
    Stage stage(w, h);
    Rect r = bandFor(band, w, h, 0);
    for (auto _ : state) {
        DrawStuff(&r);
        benchmark::DoNotOptimize(stage.port.pixels().row(0));
    }
    state.counters["pixels/s"] = benchmark::Counter(visiblePixels(r, w, h) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

// One accepted step of a drag: erase the old figure, move the corner by a pixel, draw the new
// one, flush the visible region; what the tracker does for each mouse move.
void BM_DragStep(benchmark::State& state, Band band) {
    int w, h;
    setSize(state, w, h);
    Stage stage(w, h);
    RgnHandle rgn = NewRgn();
    int step = 0;
    Rect r = bandFor(band, w, h, step);
    DrawStuff(&r);
    for (auto _ : state) {
        DrawStuff(&r);
        r = bandFor(band, w, h, ++step);
        DrawStuff(&r);
        QDFlushPortBuffer(&stage.port, GetPortVisibleRegion(&stage.port, rgn));
    }
    DisposeRgn(rgn);
    state.counters["pixels/s"] = benchmark::Counter(visiblePixels(r, w, h) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

// A flush alone, after a change of a 50x50 box or of the whole window.
void BM_Flush(benchmark::State& state, bool whole) {
    int w, h;
    setSize(state, w, h);
    Stage stage(w, h);
    const tb::Box changed =
        whole ? tb::Box::fromSize(w, h) : tb::Box::ltrb(w / 2, h / 2, w / 2 + 50, h / 2 + 50);
    // Filled with alternating colours, so that every pass changes the box.
    tb::Pixel colour = tb::kBlack;
    for (auto _ : state) {
        colour ^= tb::kColourBits;
        stage.port.fillBox(changed, colour);
        stage.port.flush(stage.port.visibleRegion());
    }
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(changed.area()) * state.iterations(), benchmark::Counter::kIsRate);
}

// The machine's memory bandwidth, the bound for anything that moves pixels: a copy of 64 MiB,
// reported as bytes read and written per second.
void BM_MemoryCopy(benchmark::State& state) {
    const std::size_t bytes = std::size_t{64} << 20;
    std::vector<std::uint32_t> from(bytes / 4, 0x00123456), to(bytes / 4);
    for (auto _ : state) {
        std::copy(from.begin(), from.end(), to.begin());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(2 * bytes) * state.iterations());
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Figure, big, Band::Big)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Figure, small, Band::Small)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Figure, far, Band::Far)->Apply(sizes);
BENCHMARK_CAPTURE(BM_DragStep, big, Band::Big)->Apply(sizes);
BENCHMARK_CAPTURE(BM_DragStep, small, Band::Small)->Apply(sizes);
BENCHMARK_CAPTURE(BM_DragStep, far, Band::Far)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Flush, small, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Flush, window, true)->Apply(sizes);

BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
