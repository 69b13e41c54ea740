// elastrack-bench: the program's own tracker over a fixed pointer path, on the headless host or
// in a real window, timed as a whole.
//
//   elastrack-bench --host sdl|headless --size WxH --case big|small|far --steps N [--runs R]
//
// Built for the browser (web/), the window host is the browser host: --host browser|headless.
//
// Prints one line per run, then `RESULT W H CASE N steps_per_s us_per_step` with the median of
// the runs (and their min and max on the line before).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DragPath.h"
#include "DragRun.h"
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

}  // namespace

int main(int argc, char** argv) {
    const bench::DragOptions o = bench::parseDragOptions(argc, argv, "elastrack-bench", true);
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

    bench::timeDrags(o, [&] {
        input.start(o.pathCase, o.width, o.height, o.steps, {frame.left, frame.top});
        const bench::PathPoint a = bench::pathAnchor(o.pathCase, o.width, o.height);
        Elastrack(Point{static_cast<short>(a.v), static_cast<short>(a.h)});
    });
    tb::setContext(nullptr);
    return 0;
}
