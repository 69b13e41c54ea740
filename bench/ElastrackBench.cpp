// elastrack-bench: the program's own tracker over a fixed pointer path, on the headless host or
// in a real window, timed as a whole.
//
//   elastrack-bench --host sdl|headless --size WxH --case big|small|far --steps N [--runs R]
//
// Prints one line per run, then `RESULT W H CASE N steps_per_s us_per_step` with the median of
// the runs (and their min and max on the line before).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DragPath.h"
#include "Elastrack.h"
#include "core/Port.h"
#include "host/HeadlessHost.h"
#include "runtime/Context.h"

namespace {

// Input from the path, windows from the real host: every poll of the button is one step of the
// path, and the button is released after the last one.
class PathHost : public tb::Host {
  public:
    explicit PathHost(std::unique_ptr<tb::Host> inner) : inner_(std::move(inner)) {}

    void start(bench::PathCase c, int w, int h, int steps, tb::GlobalPoint origin) {
        case_ = c;
        w_ = w;
        h_ = h;
        steps_ = steps;
        step_ = 0;
        origin_ = origin;
        const bench::PathPoint a = bench::pathAnchor(c, w, h);
        pointer_ = {origin.x + a.h, origin.y + a.v};
    }

    std::unique_ptr<tb::HostWindow> openWindow(const tb::WindowRequest& request) override {
        return inner_->openWindow(request);
    }
    void showArrowCursor() override { inner_->showArrowCursor(); }
    bool buttonDown() override {
        if (step_ >= steps_)
            return false;
        const bench::PathPoint p = bench::pathPointer(case_, w_, h_, step_++, steps_);
        pointer_ = {origin_.x + p.h, origin_.y + p.v};
        return true;
    }
    tb::GlobalPoint pointer() override { return pointer_; }
    tb::InputEvent nextEvent() override { return inner_->nextEvent(); }

  private:
    std::unique_ptr<tb::Host> inner_;
    bench::PathCase case_ = bench::PathCase::Big;
    int w_ = 0, h_ = 0, steps_ = 0, step_ = 0;
    tb::GlobalPoint origin_, pointer_;
};

struct Options {
    std::string host = "headless";
    int width = 1920, height = 1080;
    bench::PathCase pathCase = bench::PathCase::Big;
    std::string caseName = "big";
    int steps = 2000;
    int runs = 5;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "elastrack-bench: %s\nusage: elastrack-bench --host sdl|headless --size WxH "
                 "--case big|small|far --steps N [--runs R]\n",
                 why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--host") {
            if (value != "sdl" && value != "headless")
                usage("the host is sdl or headless");
            o.host = value;
        } else if (arg == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 64 ||
                o.height < 64 || o.width > 8192 || o.height > 8192)
                usage("the size is WxH, each from 64 to 8192");
        } else if (arg == "--case") {
            const auto c = bench::pathCaseNamed(value);
            if (!c)
                usage("the case is big, small or far");
            o.pathCase = *c;
            o.caseName = value;
        } else if (arg == "--steps" || arg == "--runs") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || n < 1 || n > 10'000'000)
                usage("counts are whole numbers from 1");
            (arg == "--steps" ? o.steps : o.runs) = static_cast<int>(n);
        } else {
            usage(("unknown option " + arg).c_str());
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    if (o.host == "headless")
        setenv("TOOLBOX_HOST", "headless", 1);
    auto path = std::make_unique<PathHost>(tb::makeDefaultHost());
    PathHost& input = *path;
    tb::Context context(std::move(path));
    tb::setContext(&context);

    const tb::Box frame{40, 40, 40 + o.width, 40 + o.height};
    std::unique_ptr<tb::HostWindow> window = context.host().openWindow({"elastrack-bench", frame});
    tb::Port port(o.width, o.height, window.get());
    port.setGlobalOrigin(frame.left, frame.top);
    port.repaint(port.visibleRegion());
    SetPort(&port);

    std::vector<double> perStep;
    for (int run = 0; run < o.runs; ++run) {
        input.start(o.pathCase, o.width, o.height, o.steps, {frame.left, frame.top});
        const bench::PathPoint a = bench::pathAnchor(o.pathCase, o.width, o.height);
        const auto begin = std::chrono::steady_clock::now();
        Elastrack(Point{static_cast<short>(a.v), static_cast<short>(a.h)});
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - begin;
        perStep.push_back(took.count() / o.steps);
        std::printf("run %d: %.1f steps/s, %.2f us/step\n", run + 1, 1e6 / perStep.back(),
                    perStep.back());
    }
    std::sort(perStep.begin(), perStep.end());
    const double median = perStep[perStep.size() / 2];
    std::printf("min %.2f us/step, max %.2f us/step over %d runs\n", perStep.front(),
                perStep.back(), o.runs);
    std::printf("RESULT %d %d %s %d %.1f %.2f\n", o.width, o.height, o.caseName.c_str(), o.steps,
                1e6 / median, median);
    tb::setContext(nullptr);
    return 0;
}
