#include "BrowserHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tb {

// The page side, in BrowserHost.js.
extern "C" {
void tb_browser_start();
void tb_browser_stop();
// A new window's id, or 0 when the page cannot draw one.
int tb_browser_open(const char* title, int left, int top, int width, int height);
void tb_browser_close(int window);
// Puts each box (left, top, right, bottom; four ints each) of the canvas-ordered pixels of a
// width x height window on its canvas.
void tb_browser_present(int window, const void* rgba, int width, int height, const int* boxes,
                        int count);
// Describes item `number` (from 1) of a window: its kind (ItemDescription::Kind's order), box
// (left, top, right, bottom, in the window), text and whether it is enabled.
void tb_browser_describe(int window, int number, int kind, int left, int top, int right, int bottom,
                         const char* text, int enabled);
void tb_browser_show_arrow();
// Fills `record` with the oldest input not yet taken (kind, x, y, window, key) and returns 1, or
// returns 0 when there is none.
int tb_browser_take(int* record);
// Gives the browser its turn until input comes (an Asyncify import: the program sleeps).
void tb_browser_wait();
}

namespace {

// What tb_browser_take reports; the page uses the same numbers.
enum Record { kMove = 0, kPress = 1, kRelease = 2, kKey = 3, kClose = 4 };
enum RecordKey { kReturn = 0, kEnter = 1, kEscape = 2 };

bool hostAlive = false;

KeyCode keyFor(int key) {
    switch (key) {
        case kReturn:
            return KeyCode::Return;
        case kEnter:
            return KeyCode::Enter;
        case kEscape:
            return KeyCode::Escape;
        default:
            return KeyCode::Other;
    }
}

// 0x00RRGGBB as the canvas stores it: bytes R, G, B and an opaque alpha, in memory order (wasm
// is little-endian). Red and blue trade places; two pixels at a time, as one 64-bit word.
void toCanvas(const Pixel* from, std::uint32_t* to, int count) {
    constexpr std::uint64_t kBlue = 0x000000FF000000FFull;
    constexpr std::uint64_t kGreen = 0x0000FF000000FF00ull;
    constexpr std::uint64_t kOpaque = 0xFF000000FF000000ull;
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        std::uint64_t two;
        std::memcpy(&two, from + x, sizeof two);
        two = kOpaque | ((two & kBlue) << 16) | (two & kGreen) | ((two >> 16) & kBlue);
        std::memcpy(to + x, &two, sizeof two);
    }
    for (; x < count; ++x) {
        const Pixel p = from[x];
        to[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
}

// How the changed areas are put on the canvas. A `putImageData` call costs about 2 us in
// Chromium (software canvas) whatever its size for small boxes, and about 0.5 ns more for each
// pixel: a big step at 1920x1080 changes about 11,000 pixels in about 2,000 runs of 5 or 6, so
// putting each run on its own costs far more than the pixels. Joining the runs of 32-row bands
// while that adds at most 4,000 unchanged pixels (2 us of pixels, the price of a call) puts the
// same step in about 140 calls: measured over the big step in the benchmark page, alternating
// with bands of 8 to 128 rows, joins of 500 to 30,000 pixels, the flush's own bands and one
// bounding box, it was the fastest, at about a third of the time of the exact runs.
constexpr int kPutBand = 32;
constexpr int kPutJoin = 4000;

long long areaOf(const Box& b) {
    return static_cast<long long>(b.width()) * b.height();
}

// Appends to `out` (as left, top, right, bottom) boxes that cover `areas`: the rows are taken
// `band` at a time, and within a band the pieces of the areas, in column order, are joined into
// one box while that adds at most `join` pixels that did not change.
void joinInBands(std::vector<Box>& areas, int band, int join, std::vector<int>& out) {
    if (areas.empty())
        return;
    // The areas by their top row (a flush gives them so already), so that each band looks only
    // at the areas that reach it.
    if (!std::is_sorted(areas.begin(), areas.end(),
                        [](const Box& a, const Box& b) { return a.top < b.top; })) {
        std::sort(areas.begin(), areas.end(),
                  [](const Box& a, const Box& b) { return a.top < b.top; });
    }
    std::vector<Box> reaching, pieces;
    std::size_t next = 0;
    for (int bandTop = areas[0].top / band * band; next < areas.size() || !reaching.empty();
         bandTop += band) {
        const int bandBottom = bandTop + band;
        if (reaching.empty() && areas[next].top >= bandBottom) {
            bandTop = areas[next].top / band * band - band;
            continue;
        }
        for (; next < areas.size() && areas[next].top < bandBottom; ++next)
            reaching.push_back(areas[next]);
        pieces.clear();
        for (const Box& a : reaching)
            pieces.push_back(Box::ltrb(a.left, std::max(a.top, bandTop), a.right,
                                       std::min(a.bottom, bandBottom)));
        std::erase_if(reaching, [&](const Box& a) { return a.bottom <= bandBottom; });
        std::sort(pieces.begin(), pieces.end(),
                  [](const Box& a, const Box& b) { return a.left < b.left; });
        Box joined;
        long long covered = 0;
        for (const Box& piece : pieces) {
            if (!joined.empty()) {
                const Box both = Box::ltrb(
                    std::min(joined.left, piece.left), std::min(joined.top, piece.top),
                    std::max(joined.right, piece.right), std::max(joined.bottom, piece.bottom));
                if (areaOf(both) - covered - areaOf(piece) <= join) {
                    joined = both;
                    covered += areaOf(piece);
                    continue;
                }
                out.insert(out.end(), {joined.left, joined.top, joined.right, joined.bottom});
            }
            joined = piece;
            covered = areaOf(piece);
        }
        if (!joined.empty())
            out.insert(out.end(), {joined.left, joined.top, joined.right, joined.bottom});
    }
}

}  // namespace

BrowserWindow::BrowserWindow(BrowserHost& host, const WindowRequest& request, int id)
    : host_(&host),
      frame_(request.frame),
      id_(id),
      rgba_(static_cast<std::size_t>(std::max(frame_.width(), 0)) *
            static_cast<std::size_t>(std::max(frame_.height(), 0))) {
    host.open_.opened(this);
}

BrowserWindow::~BrowserWindow() {
    if (host_ != nullptr) {
        host_->open_.closed(this);
        tb_browser_close(id_);
    }
}

void BrowserWindow::present(const PixelBuffer& pixels, const std::vector<Box>& areas) {
    if (host_ == nullptr || rgba_.empty())
        return;
    const int width = frame_.width();
    const Box limit = intersect(pixels.bounds(), Box::fromSize(width, frame_.height()));
    std::vector<Box>& changed = changed_;
    changed.clear();
    for (const Box& area : areas) {
        const Box b = intersect(area, limit);
        if (b.empty())
            continue;
        for (int y = b.top; y < b.bottom; ++y) {
            toCanvas(pixels.row(y) + b.left,
                     rgba_.data() + static_cast<std::size_t>(y) * width + b.left, b.width());
        }
        changed.push_back(b);
    }
    std::vector<int>& boxes = puts_;
    boxes.clear();
    joinInBands(changed, kPutBand, kPutJoin, boxes);
    if (!boxes.empty()) {
        tb_browser_present(id_, rgba_.data(), width, frame_.height(), boxes.data(),
                           static_cast<int>(boxes.size() / 4));
    }
}

void BrowserWindow::describeItems(const std::vector<ItemDescription>& items) {
    if (host_ == nullptr)
        return;
    int number = 0;
    for (const ItemDescription& item : items) {
        const Box& b = item.box;
        tb_browser_describe(id_, ++number, static_cast<int>(item.kind), b.left, b.top, b.right,
                            b.bottom, item.text.c_str(), item.enabled ? 1 : 0);
    }
}

// The page has one canvas layer and one set of input listeners: a second host would share
// them with the first.
BrowserHost::BrowserHost() : sole_(hostAlive, "browser host") {
    tb_browser_start();
}

BrowserHost::~BrowserHost() {
    open_.closeAll([](BrowserWindow* w) {
        tb_browser_close(w->id_);
        w->host_ = nullptr;
    });
    tb_browser_stop();
}

std::unique_ptr<HostWindow> BrowserHost::openWindow(const WindowRequest& request) {
    const Box& f = request.frame;
    const int id = tb_browser_open(request.title.c_str(), f.left, f.top, std::max(f.width(), 0),
                                   std::max(f.height(), 0));
    if (id == 0)
        return nullptr;
    return std::make_unique<BrowserWindow>(*this, request, id);
}

void BrowserHost::showArrowCursor() {
    tb_browser_show_arrow();
}

BrowserWindow* BrowserHost::windowWithId(int id) const {
    return open_.find([id](const BrowserWindow* w) { return w->id_ == id; });
}

void BrowserHost::takeInput() {
    int record[5] = {};
    while (tb_browser_take(record) != 0) {
        const GlobalPoint at{record[1], record[2]};
        BrowserWindow* window = windowWithId(record[3]);
        InputEvent e;
        e.where = at;
        e.window = window;
        switch (record[0]) {
            case kMove:
                pointer_ = at;
                inputChanged_ = true;
                break;
            case kPress:
                // A press reaches a window that is still open, as on any window system.
                if (window == nullptr)
                    break;
                pointer_ = at;
                inputChanged_ = true;
                button_.set(true);
                e.kind = InputEvent::Kind::Press;
                open_.keep(e);
                break;
            case kRelease:
                // The button is up wherever it was released, even after its window closed.
                pointer_ = at;
                inputChanged_ = true;
                button_.set(false);
                e.kind = InputEvent::Kind::Release;
                open_.keep(e);
                break;
            case kKey:
                // Keys go to the front window.
                e.kind = InputEvent::Kind::Key;
                e.key = keyFor(record[4]);
                e.where = pointer_;
                e.window = open_.front();
                open_.keep(e);
                break;
            case kClose:
                if (window == nullptr)
                    break;
                e.kind = InputEvent::Kind::Close;
                e.where = pointer_;
                open_.keep(e);
                break;
            default:
                break;
        }
    }
}

void BrowserHost::pollButton() {
    takeInput();
    // Nothing new can come in while the program runs: the page receives input only while the
    // program waits.
    if (!inputChanged_ && !button_.changed()) {
        tb_browser_wait();
        takeInput();
    }
    inputChanged_ = false;
    button_.poll();
}

InputEvent BrowserHost::nextEvent() {
    takeInput();
    while (!open_.hasEvents()) {
        tb_browser_wait();
        takeInput();
    }
    return open_.takeOldest();
}

void BrowserHost::pause(std::chrono::milliseconds length) {
    emscripten_sleep(static_cast<unsigned>(std::max<long long>(length.count(), 0)));
}

}  // namespace tb
