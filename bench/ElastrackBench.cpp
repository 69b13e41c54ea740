// elastrack-bench: the program's own tracker over a fixed pointer path, on the headless host or
// in a real window, timed as a whole.
//
//   elastrack-bench --host sdl|headless --size WxH --case big|small|far --steps N [--runs R]
//                   [--count]
//
// Built for the browser (web/), the window host is the browser host: --host browser|headless.
//
// Prints one line per run, then `RESULT W H CASE N steps_per_s us_per_step` with the median of
// the runs (and their min and max on the line before), then the processor time of a step (see
// DragRun.h). With --count, one more drag, untimed, counts per accepted step the pixels that
// changed on the screen and the pixels sent to it, and prints
// `COUNTS W H CASE changed_mean changed_median changed_p99 sent_mean sent_median sent_p99
// boxes_mean`, boxes being the areas a present sends.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CountingScreen.h"
#include "DragPath.h"
#include "DragRun.h"
#include "Elastrack.h"
#include "core/Port.h"
#include "host/headless/HeadlessHost.h"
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
    void takeInput() override {}
    void pollButton() override {
        down_ = step_ < steps_;
        if (!down_)
            return;
        const bench::PathPoint p = bench::pathPointer(case_, w_, h_, step_++, steps_);
        pointer_ = {origin_.x + p.h, origin_.y + p.v};
    }
    bool buttonDown() const override { return down_; }
    tb::GlobalPoint pointer() const override { return pointer_; }
    tb::InputEvent nextEvent() override { return inner_->nextEvent(); }

  private:
    std::unique_ptr<tb::Host> inner_;
    bench::PathCase case_ = bench::PathCase::Big;
    int w_ = 0, h_ = 0, steps_ = 0, step_ = 0;
    tb::GlobalPoint origin_, pointer_;
    bool down_ = false;
};

struct Summary {
    double mean = 0, median = 0, p99 = 0;
};

Summary summarize(std::vector<double> values) {
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    for (double v : values)
        s.mean += v;
    s.mean /= static_cast<double>(values.size());
    s.median = values[values.size() / 2];
    const auto at = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(values.size())));
    s.p99 = values[std::max<std::size_t>(at, 1) - 1];
    return s;
}

void printCounts(const bench::DragOptions& o, std::vector<bench::PresentCount> counts) {
    // The last present of a drag is the release, erasing the figure: not a step.
    if (!counts.empty())
        counts.pop_back();
    std::vector<double> changed, sent;
    double boxes = 0;
    for (const bench::PresentCount& c : counts) {
        changed.push_back(static_cast<double>(c.changed));
        sent.push_back(static_cast<double>(c.sent));
        boxes += c.boxes;
    }
    const Summary ch = summarize(changed), se = summarize(sent);
    std::printf("COUNTS %d %d %s %.1f %.0f %.0f %.1f %.0f %.0f %.2f\n", o.width, o.height,
                o.caseName.c_str(), ch.mean, ch.median, ch.p99, se.mean, se.median, se.p99,
                counts.empty() ? 0.0 : boxes / static_cast<double>(counts.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const bench::DragOptions o = bench::parseDragOptions(argc, argv, "elastrack-bench", true);
    if (o.host == "headless")
        setenv("TOOLBOX_HOST", "headless", 1);
    auto path = std::make_unique<PathHost>(tb::makeDefaultHost());
    PathHost& input = *path;
    tb::Context context(std::move(path));
    tb::setContext(&context);

    const tb::Box frame = tb::Box::ltrb(40, 40, 40 + o.width, 40 + o.height);
    std::unique_ptr<tb::HostWindow> window = context.host().openWindow({"elastrack-bench", frame});
    bench::CountingScreen screen(window.get());
    tb::Port port(o.width, o.height, &screen);
    port.setGlobalOrigin(frame.left, frame.top);
    port.fillBox(port.bounds(), tb::kWhite);
    port.flush(port.visibleRegion());
    SetPort(&port);

    const auto drag = [&] {
        input.start(o.pathCase, o.width, o.height, o.steps, {frame.left, frame.top});
        const bench::PathPoint a = bench::pathAnchor(o.pathCase, o.width, o.height);
        Elastrack(Point{static_cast<short>(a.v), static_cast<short>(a.h)});
    };
    bench::timeDrags(o, drag);
    if (o.count) {
        screen.startCounting(port.pixels());
        drag();
        printCounts(o, screen.stopCounting());
    }
    tb::setContext(nullptr);
    return 0;
}
