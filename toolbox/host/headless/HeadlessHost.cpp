/*
 * Turns a written script into the answers a dialog gets from its host, with no display involved.
 * The script builder records each step together with the pointer position it leaves behind, and
 * the host queues copies of those steps. Two consumers then draw from that one queue: button polls
 * take a single step each, while waiting for an event takes as many as it needs. A step taken by
 * one is gone for the other, so the order of polls and event waits decides what a caller sees.
 * Windows enter themselves in the host's list of open windows and leave it when destroyed, so the
 * host must outlive them.
 */
#include "HeadlessHost.h"

#include <algorithm>

namespace tb {

ScriptStep& Script::add(ScriptStep::Kind kind) {
    ScriptStep step;
    step.kind = kind;
    step.pointer = last_;
    step.eventAt = last_;
    steps_.push_back(step);
    // The reference lasts only until the next step is added, since the vector may then reallocate.
    return steps_.back();
}

Script& Script::move(GlobalPoint to) {
    // Set before add(), which copies last_ into the step.
    last_ = to;
    add(ScriptStep::Kind::Move);
    return *this;
}

Script& Script::hold(int polls) {
    for (int i = 0; i < polls; ++i)
        add(ScriptStep::Kind::Hold);
    return *this;
}

Script& Script::press(GlobalPoint at) {
    return press(at, at);
}

Script& Script::press(GlobalPoint at, GlobalPoint pointerAfter) {
    last_ = pointerAfter;
    // add() fills eventAt with the pointer's later position, so the press position has to
    // overwrite it. With press({10, 10}, {20, 30}) the event says (10, 10) while pointer() gives
    // (20, 30).
    add(ScriptStep::Kind::Press).eventAt = at;
    return *this;
}

Script& Script::release(GlobalPoint at) {
    last_ = at;
    add(ScriptStep::Kind::Release);
    return *this;
}

Script& Script::key(KeyCode key) {
    add(ScriptStep::Kind::Key).key = key;
    return *this;
}

Script& Script::close() {
    add(ScriptStep::Kind::Close);
    return *this;
}

HeadlessWindow::HeadlessWindow(HeadlessHost& host, const WindowRequest& request)
    : host_(host),
      request_(request),
      shown_(request.frame.width(), request.frame.height(), kBlack) {
    host_.open_.opened(this);
}

HeadlessWindow::~HeadlessWindow() {
    host_.open_.closed(this);
}

void HeadlessWindow::present(const PixelBuffer& pixels, const std::vector<Box>& areas) {
    // Pixels outside the areas keep what earlier presents left, or the initial black.
    for (const Box& area : areas)
        shown_.copyFrom(pixels, area);
    if (onPresent)
        onPresent(*this);
}

void HeadlessHost::play(const Script& script) {
    steps_.insert(steps_.end(), script.steps().begin(), script.steps().end());
}

std::unique_ptr<HostWindow> HeadlessHost::openWindow(const WindowRequest& request) {
    return std::make_unique<HeadlessWindow>(*this, request);
}

void HeadlessHost::apply(const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::Kind::Move:
            pointer_ = step.pointer;
            break;
        case ScriptStep::Kind::Press:
            pointer_ = step.pointer;
            down_ = true;
            break;
        case ScriptStep::Kind::Release:
            pointer_ = step.pointer;
            down_ = false;
            break;
        // The pointer is left alone: a script appended by a later play() counts from its own
        // starting position, which need not be where the pointer is now.
        case ScriptStep::Kind::Hold:
        case ScriptStep::Kind::Key:
        case ScriptStep::Kind::Close:
            break;
    }
}

namespace {

InputEvent eventFor(const ScriptStep& step, HostWindow* front) {
    InputEvent e;
    e.where = step.eventAt;
    e.key = step.key;
    e.window = front;
    switch (step.kind) {
        case ScriptStep::Kind::Press:
            e.kind = InputEvent::Kind::Press;
            break;
        case ScriptStep::Kind::Release:
            e.kind = InputEvent::Kind::Release;
            break;
        case ScriptStep::Kind::Key:
            e.kind = InputEvent::Kind::Key;
            break;
        case ScriptStep::Kind::Close:
        case ScriptStep::Kind::Move:
        case ScriptStep::Kind::Hold:
            e.kind = InputEvent::Kind::Close;
            break;
    }
    return e;
}

}  // namespace

void HeadlessHost::pollButton() {
    ++buttonPolls_;
    if (steps_.empty()) {
        // The pointer stays at its last position; only the button changes.
        down_ = false;
        return;
    }
    // Copied, because pop_front() destroys the element.
    const ScriptStep step = steps_.front();
    steps_.pop_front();
    apply(step);
    // Keys and close requests are not live state: keep them for the dialog.
    if (step.kind == ScriptStep::Kind::Key || step.kind == ScriptStep::Kind::Close) {
        open_.keep(eventFor(step, open_.front()));
    }
}

InputEvent HeadlessHost::nextEvent() {
    // Kept events come before unplayed steps, which preserves script order. After press and
    // key(Return), two polls consume both steps; this call then returns the Return key, and the
    // next one a Close.
    if (open_.hasEvents())
        return open_.takeOldest();
    HostWindow* front = open_.front();
    while (!steps_.empty()) {
        const ScriptStep step = steps_.front();
        steps_.pop_front();
        apply(step);
        if (step.kind != ScriptStep::Kind::Move)
            return eventFor(step, front);
    }
    ScriptStep closing;
    closing.kind = ScriptStep::Kind::Close;
    return eventFor(closing, front);
}

}  // namespace tb
