#include "WaylandSurface.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/shared/Bands.h"
#include "host/shared/ImageTurns.h"
#include "host/shared/PixelFormat.h"
#include "host/shared/StaleAreas.h"
#include "host/shared/WaitingAreas.h"
#include "host/wayland/OwnQueue.h"

namespace tb {

namespace {

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    const std::string_view which(interface);
    if (which == wl_compositor_interface.name) {
        g->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (which == wl_subcompositor_interface.name) {
        g->subcompositor = static_cast<wl_subcompositor*>(
            wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (which == wl_shm_interface.name) {
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}

void onGlobalGone(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalGone};

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* pixels = nullptr;
    ImageTurns* turns = nullptr;  // which says whether the compositor may still read it
    int index = 0;
};

void onRelease(void* data, wl_buffer*) {
    const auto* b = static_cast<Buffer*>(data);
    b->turns->released(b->index);
}

const wl_buffer_listener bufferListener = {onRelease};

void onFrameDone(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    *static_cast<wl_callback**>(data) = nullptr;
}

const wl_callback_listener frameListener = {onFrameDone};

class WaylandSurface final : public NativeSurface {
  public:
    WaylandSurface(wl_display* display, wl_surface* parent, int width, int height, int scale,
                   int bufferScale, FatalHandler onLost)
        : display_(display),
          parent_(parent),
          width_(width),
          height_(height),
          scale_(scale),
          bufferScale_(bufferScale),
          onLost_(onLost),
          converter_(PixelFormat{}),
          stale_(2, Box::fromSize(width, height)),
          bands_(width, height),
          waiting_(width, height, kBufferRows),
          queue_(display) {}

    ~WaylandSurface() override {
        if (frame_ != nullptr)
            wl_callback_destroy(frame_);
        for (Buffer& b : buffers_) {
            if (b.buffer != nullptr)
                wl_buffer_destroy(b.buffer);
        }
        if (background_ != nullptr)
            wl_buffer_destroy(background_);
        if (subsurface_ != nullptr)
            wl_subsurface_destroy(subsurface_);
        if (surface_ != nullptr)
            wl_surface_destroy(surface_);
        if (pool_ != nullptr)
            wl_shm_pool_destroy(pool_);
        if (memory_ != nullptr)
            munmap(memory_, bytes_);
        if (globals_.shm != nullptr)
            wl_shm_destroy(globals_.shm);
        if (globals_.subcompositor != nullptr)
            wl_subcompositor_destroy(globals_.subcompositor);
        if (globals_.compositor != nullptr)
            wl_compositor_destroy(globals_.compositor);
    }

    Result<void> open() {
        if (!queue_.readGlobals(&registryListener, &globals_))
            return Failure{"lost the connection to the compositor"};
        if (globals_.compositor == nullptr || globals_.subcompositor == nullptr ||
            globals_.shm == nullptr) {
            return Failure{"the compositor offers no shared-memory surfaces"};
        }
        // Whole units of the window, each bufferScale device pixels.
        const int units = (width_ * scale_ + bufferScale_ - 1) / bufferScale_;
        const int rows = (height_ * scale_ + bufferScale_ - 1) / bufferScale_;
        deviceWidth_ = units * bufferScale_;
        deviceHeight_ = rows * bufferScale_;
        stride_ = deviceWidth_ * 4;
        const std::size_t one = static_cast<std::size_t>(stride_) * deviceHeight_;
        bytes_ = one * (buffers_.size() + 1);
        const int fd = memfd_create("toolbox-window", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes_)) != 0) {
            const Failure failure{std::string("no memory for the window: ") + std::strerror(errno)};
            if (fd >= 0)
                close(fd);
            return failure;
        }
        void* memory = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            const Failure failure{std::string("no memory for the window: ") + std::strerror(errno)};
            close(fd);
            return failure;
        }
        memory_ = static_cast<std::uint8_t*>(memory);
        std::memset(memory_, 0xFF, bytes_);
        pool_ = wl_shm_create_pool(globals_.shm, fd, static_cast<int32_t>(bytes_));
        close(fd);
        for (std::size_t i = 0; i < buffers_.size(); ++i) {
            Buffer& b = buffers_[i];
            b.pixels = memory_ + one * i;
            b.turns = &turns_;
            b.index = static_cast<int>(i);
            b.buffer = wl_shm_pool_create_buffer(pool_, static_cast<int32_t>(one * i), deviceWidth_,
                                                 deviceHeight_, stride_, WL_SHM_FORMAT_XRGB8888);
            wl_buffer_add_listener(b.buffer, &bufferListener, &b);
        }
        background_ =
            wl_shm_pool_create_buffer(pool_, static_cast<int32_t>(one * buffers_.size()),
                                      deviceWidth_, deviceHeight_, stride_, WL_SHM_FORMAT_XRGB8888);

        surface_ = wl_compositor_create_surface(globals_.compositor);
        subsurface_ = wl_subcompositor_get_subsurface(globals_.subcompositor, surface_, parent_);
        wl_subsurface_set_position(subsurface_, 0, 0);
        wl_subsurface_set_desync(subsurface_);
        // Presses and moves belong to the window's surface, which SDL follows.
        wl_region* nothing = wl_compositor_create_region(globals_.compositor);
        wl_surface_set_input_region(surface_, nothing);
        wl_region_destroy(nothing);
        wl_surface_set_buffer_scale(surface_, bufferScale_);
        // No buffer until the port's first flush arrives, which fills both (present): the
        // window's own white buffer shows until then.
        wl_surface_commit(surface_);

        // The window's own surface shows once it has a buffer, and with it ours.
        wl_surface_attach(parent_, background_, 0, 0);
        wl_surface_damage(parent_, 0, 0, units, rows);
        wl_surface_commit(parent_);
        flush();
        return {};
    }

    // The port draws in memory of the window's own, which it sends from when the compositor
    // is ready for a frame: the presents before then only say what changed.
    Pixel* drawingMemory(int width, int height) override {
        if (drawn_.width() > 0 || width != width_ || height != height_)
            return nullptr;
        drawn_ = PixelBuffer(width, height);
        return drawn_.row(0);
    }

    // A compositor draws a frame at a time and shows what it was last sent, so a commit
    // between two of its frames is never seen; yet each costs the compositor the damage it
    // names and holds a buffer until the next commit. A drag's step every quarter of a
    // millisecond would make it do that work four thousand times a second, and the window
    // wait at each step for a buffer it releases. The window sends a frame when the
    // compositor says it has drawn the last one (a frame callback): what the port drew in
    // between waits in its memory, its areas kept in bands, and goes as one commit.
    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override {
        if (areas.empty())
            return;
        if (pixels.pixels().data() != drawn_.pixels().data()) {
            // A port with pixels of its own: shown now, after what the window's port drew.
            if (!waiting_.empty())
                send(drawn_, waiting_.take(1));
            send(pixels, areas);
            return;
        }
        if (waiting_.empty())
            waitingSince_ = Clock::now();
        waiting_.add(areas);
        sendIfReady();
    }

    bool showWaiting() override {
        if (waiting_.empty())
            return false;
        sendIfReady();
        return !waiting_.empty();
    }

    // A compositor repaints each damaged box of a commit on its own, at a cost for each far
    // above the cost of its pixels: a big band's exact runs at 1920x1080 (about 2,300 boxes a
    // step) cost sway's software renderer about 18 ms of its time a step, the same pixels in
    // bands of 32 rows with runs less than 96 columns apart joined (about 110 boxes) about
    // 0.2 ms. Measured with bench/wayland.py over shapes from exact runs to the whole
    // figure's box. The buffers are written in the X11 window's finer bands, about a fifth of
    // the pixels of the coarse ones (60,000 against 284,000 a big step at 1920x1080), and the
    // compositor is told of the coarse bands around them.
    static constexpr int kDamageRows = 32, kDamageGap = 96, kBufferRows = 8;
    SendShape sendShape() const override { return {kBufferRows, 16}; }

    void repair(const Box& deviceArea) override {
        // The compositor keeps what it was given; asking it to show the area again is enough.
        wl_surface_damage_buffer(surface_, deviceArea.left, deviceArea.top, deviceArea.width(),
                                 deviceArea.height());
        wl_surface_commit(surface_);
        flush();
    }

    void windowChanged() override {
        // SDL agrees to the compositor's new state of the window without committing its
        // surface, and the compositor waits for that commit before it lets the window take
        // input where it now lies.
        wl_surface_commit(parent_);
        flush();
    }

  private:
    using Clock = std::chrono::steady_clock;

    // A compositor that stops drawing the window (a window nobody can see) sends no frame
    // callback; what waits goes after this long all the same.
    static constexpr Clock::duration kLongestFrameWait = std::chrono::milliseconds(100);

    void sendIfReady() {
        if (frame_ != nullptr)
            readEvents();  // which may bring the frame callback
        if (frame_ != nullptr && Clock::now() - waitingSince_ < kLongestFrameWait)
            return;
        send(drawn_, waiting_.take(1));
    }

    // Shows `areas` of `pixels` in a buffer the compositor does not read, and commits it.
    void send(const PixelBuffer& pixels, const std::vector<Box>& areas) {
        Buffer& b = freeBuffer();
        // What the buffer lacks and the areas mostly overlap: converted as one, in bands of
        // the areas' rows, each pixel once.
        for (const Box& area : bands_.of(stale_.bringUp(b.index, areas), kBufferRows, 1))
            converter_.convert(pixels, area, scale_, b.pixels, stride_);
        // The first present fills the other buffer too, as the window opens: filled in the
        // first drag, it would make that drag's second step convert the whole window.
        for (std::size_t other = 0; other < buffers_.size(); ++other) {
            if (!stale_.lacksAll(static_cast<int>(other)))
                continue;
            converter_.convert(pixels, pixels.bounds(), scale_, buffers_[other].pixels, stride_);
            stale_.caughtUp(static_cast<int>(other));
        }
        commit(b, bands_.of(areas, kDamageRows, kDamageGap));
        flush();
    }

    void commit(Buffer& b, const std::vector<Box>& areas) {
        wl_surface_attach(surface_, b.buffer, 0, 0);
        if (frame_ == nullptr) {
            frame_ = wl_surface_frame(surface_);
            wl_callback_add_listener(frame_, &frameListener, &frame_);
        }
        forEachDeviceArea(
            areas, scale_, Box::fromSize(deviceWidth_, deviceHeight_), [&](const Box& d) {
                wl_surface_damage_buffer(surface_, d.left, d.top, d.width(), d.height());
            });
        wl_surface_commit(surface_);
        turns_.sent(b.index);
    }

    // A buffer the compositor no longer reads, after the releases it has sent; waits for
    // one when it holds both.
    Buffer& freeBuffer() {
        if (wl_display_dispatch_queue_pending(display_, queue_.get()) < 0)
            lost();
        const int i = turns_.take([&](int) {
            if (wl_display_dispatch_queue(display_, queue_.get()) < 0)
                lost();
        });
        return buffers_[static_cast<std::size_t>(i)];
    }

    // Reads what the compositor has sent without waiting for more, and handles the host's
    // part of it (releases, frame callbacks); SDL handles the rest when it next looks.
    void readEvents() {
        while (wl_display_prepare_read_queue(display_, queue_.get()) != 0) {
            if (wl_display_dispatch_queue_pending(display_, queue_.get()) < 0)
                lost();
        }
        pollfd socket{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&socket, 1, 0) > 0) {
            if (wl_display_read_events(display_) < 0)
                lost();
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_queue_pending(display_, queue_.get()) < 0)
            lost();
    }

    void flush() {
        if (wl_display_flush(display_) < 0 && errno != EAGAIN)
            lost();
    }

    [[noreturn]] void lost() {
        endWith(onLost_, "lost the connection to the display", kDisplayLostStatus);
    }

    wl_display* display_;
    wl_surface* parent_;
    int width_, height_, scale_, bufferScale_;
    FatalHandler onLost_;
    PixelConverter converter_;
    StaleAreas stale_;
    Bands bands_;
    WaitingAreas waiting_;  // what the port drew since the last frame was sent
    Clock::time_point waitingSince_;
    OwnQueue queue_;  // destroyed after the objects made from it
    Globals globals_;
    int deviceWidth_ = 0, deviceHeight_ = 0, stride_ = 0;
    std::size_t bytes_ = 0;
    std::uint8_t* memory_ = nullptr;
    wl_shm_pool* pool_ = nullptr;
    std::array<Buffer, 2> buffers_;
    ImageTurns turns_{2};
    wl_buffer* background_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    wl_callback* frame_ = nullptr;  // the frame callback of the last commit, until done
    PixelBuffer drawn_;             // the port's pixels once it draws here, else empty
};

}  // namespace

Result<std::unique_ptr<NativeSurface>> makeWaylandSurface(void* display, void* parent, int width,
                                                          int height, int scale, int bufferScale,
                                                          FatalHandler onLost) {
    auto surface = std::make_unique<WaylandSurface>(static_cast<wl_display*>(display),
                                                    static_cast<wl_surface*>(parent), width, height,
                                                    scale, bufferScale, onLost);
    if (Result<void> opened = surface->open(); !opened)
        return Failure{opened.error()};
    return std::unique_ptr<NativeSurface>(std::move(surface));
}

}  // namespace tb
