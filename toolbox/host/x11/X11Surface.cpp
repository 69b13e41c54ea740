#include "X11Surface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/shared/Bands.h"
#include "host/shared/ImageTurns.h"
#include "host/shared/PixelFormat.h"
#include "host/shared/StaleAreas.h"

namespace tb {

namespace {

// Set by the handler below while a shared-memory attach is being tried.
bool attachRefused = false;

int noteAttachRefused(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

std::string visualName(const XWindowAttributes& a) {
    static const char* const classes[] = {"StaticGray",  "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
    const int c = a.visual->c_class;
    return std::to_string(a.depth) + "-bit " + (c >= 0 && c < 6 ? classes[c] : "unknown");
}

int bitsPerPixelFor(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    }
    if (formats != nullptr)
        XFree(formats);
    return bits;
}

// A direct-colour visual shows each channel's value through the window's colormap, which a
// window manager installs with the focus. SDL fills it with ramps that are off where the
// channels differ in width (at 16 bits red and blue level 0 read as 2056 of 65535, a tint
// over everything), so it is filled again with exact linear ramps: the screen then shows the
// values as a true-colour visual of the same masks does.
void fillLinearRamps(Display* display, Colormap colormap, const Visual& visual) {
    const std::array<unsigned long, 3> masks = {visual.red_mask, visual.green_mask,
                                                visual.blue_mask};
    const std::array<char, 3> channels = {DoRed, DoGreen, DoBlue};
    std::vector<XColor> cells(static_cast<std::size_t>(std::max(visual.map_entries, 0)));
    for (std::size_t level = 0; level < cells.size(); ++level) {
        XColor& cell = cells[level];
        cell = XColor{};
        std::array<unsigned short*, 3> intensity = {&cell.red, &cell.green, &cell.blue};
        for (std::size_t k = 0; k < masks.size(); ++k) {
            if (masks[k] == 0)
                continue;
            const int shift = std::countr_zero(masks[k]);
            const unsigned long largest = masks[k] >> shift;
            if (level > largest)
                continue;
            cell.pixel |= level << shift;
            *intensity[k] = static_cast<unsigned short>(level * 0xFFFFul / largest);
            cell.flags = static_cast<char>(cell.flags | channels[k]);
        }
    }
    XStoreColors(display, colormap, cells.data(), static_cast<int>(cells.size()));
}

// One X image with, when shared, its memory segment.
struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool shared = false;
    unsigned long lastPut = 0;  // the request that last sent it; the server reads it until then
};

class X11Surface final : public NativeSurface {
  public:
    X11Surface(Display* display, Window window, int width, int height, int scale)
        : display_(display), window_(window), width_(width), height_(height), scale_(scale) {}

    ~X11Surface() override {
        if (gc_ != nullptr)
            XFreeGC(display_, gc_);
        for (Image& i : images_)
            destroy(i);
    }

    Result<void> open() {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
            return Failure{"the window has gone"};
        }
        Visual* visual = attributes.visual;
        PixelFormat format;
        format.bytesPerPixel = bitsPerPixelFor(display_, attributes.depth) / 8;
        format.red = static_cast<std::uint32_t>(visual->red_mask);
        format.green = static_cast<std::uint32_t>(visual->green_mask);
        format.blue = static_cast<std::uint32_t>(visual->blue_mask);
        format.msbFirst = ImageByteOrder(display_) == MSBFirst;
        const bool trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
        if (!trueColour || !format.valid()) {
            return Failure{"the display's " + visualName(attributes) + " visual is not supported"};
        }
        converter_ = std::make_unique<PixelConverter>(format);
        if (visual->c_class == DirectColor)
            fillLinearRamps(display_, attributes.colormap, *visual);

        const int w = width_ * scale_;
        const int h = height_ * scale_;
        const bool sharing = XShmQueryExtension(display_);
        // Where the server's pixels are the port's, unscaled, the port can draw in the one image
        // the server reads, and nothing is converted.
        const bool portFormat = scale_ == 1 && format.isPortFormat();
        for (Image& i : images_) {
            if (sharing)
                sharedImage(i, visual, attributes.depth, w, h);
            if (i.image == nullptr) {
                if (Result<void> made = plainImage(i, visual, attributes.depth, w, h); !made)
                    return made;
            }
            if (i.shared && portFormat &&
                i.image->bytes_per_line == w * static_cast<int>(sizeof(Pixel))) {
                offersMemory_ = true;
                break;
            }
            // A display elsewhere cannot read our memory: the images then travel in requests,
            // copied as they are sent, so one image is enough.
            if (!i.shared)
                break;
        }
        const int images = images_[1].image != nullptr ? 2 : 1;
        turns_ = ImageTurns(images);
        stale_ = std::make_unique<StaleAreas>(images, Box::fromSize(width_, height_));
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
        return {};
    }

    // The X server clips an image to a list of boxes at a cost for each box (about 70 ns in
    // Xvfb) well above that of a pixel it copies: bands of 8 rows with runs less than 16
    // columns apart joined cost the server about half of exact runs two rows at a time (600
    // boxes against 2,200 for the big band at 1920x1080, four times the pixels), and, where the
    // client converts every pixel it sends, the whole step 10 to 20% less. Measured with
    // present-shapes (bench/) replaying the big band's steps into Xvfb, and elastrack-bench
    // over the shapes.
    SendShape sendShape() const override { return {kBandRows, 16}; }

    // The image the server reads, for the port to draw in. A drag asks the server for the
    // pointer at every step, which the server answers only once it has handled the last put,
    // so the step draws in an image already read. Drawing without asking may overlap the
    // server's copy: a part of a flush's areas may then show the next step's pixels a step
    // early, which the next flush's areas hold anyway; what is shown once drawing stops is
    // exactly the port.
    Pixel* drawingMemory(int width, int height) override {
        if (!offersMemory_ || handedOut_ || width != width_ || height != height_)
            return nullptr;
        handedOut_ = true;
        return memoryOf(images_[0]);
    }

    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override {
        if (areas.empty())
            return;
        if (handedOut_ && pixels.pixels().data() == memoryOf(images_[0])) {
            presentInPlace(areas);
            return;
        }
        const int turn = nextImage();
        Image& target = images_[static_cast<std::size_t>(turn)];
        for (const Box& area : bands_.of(stale_->bringUp(turn, areas), kBandRows, 1))
            convert(pixels, area, target);
        // The first present fills the other image too: its memory is touched here, as the
        // window opens, and not by the first drag, whose second step would pay for it.
        for (int other = 0; other < static_cast<int>(images_.size()); ++other) {
            if (images_[static_cast<std::size_t>(other)].image == nullptr ||
                !stale_->lacksAll(other))
                continue;
            convert(pixels, pixels.bounds(), images_[static_cast<std::size_t>(other)]);
            stale_->caughtUp(other);
        }
        rects_.clear();
        forEachDeviceArea(areas, scale_, Box::fromSize(width_ * scale_, height_ * scale_),
                          [&](const Box& b) { rects_.push_back(rectangle(b)); });
        send(turn);
        waitForFirstShow();
    }

    void repair(const Box& deviceArea) override {
        const Box b = intersect(deviceArea, Box::fromSize(width_ * scale_, height_ * scale_));
        if (b.empty())
            return;
        rects_.assign(1, rectangle(b));
        send(turns_.shown());
    }

  private:
    static Pixel* memoryOf(const Image& i) { return reinterpret_cast<Pixel*>(i.image->data); }

    // The port drew in the image: the server is only told which areas to show. It takes each
    // put from the image as it handles it, so a put does not wait for the one before; but only
    // one is left waiting behind it, or the window would fall ever further behind the port.
    void presentInPlace(const std::vector<Box>& areas) {
        rects_.clear();
        forEachDeviceArea(areas, 1, Box::fromSize(width_, height_),
                          [&](const Box& b) { rects_.push_back(rectangle(b)); });
        waitUntilProcessed(putBefore_);
        putBefore_ = images_[0].lastPut;
        send(0);
        waitForFirstShow();
    }

    // The window's first present is its largest, and the server's first copy into the screen
    // touches the screen's memory too: it is waited for here, as the window opens, and not by
    // the first drag, which would wait for it at its second step.
    void waitForFirstShow() {
        if (!shown_) {
            XSync(display_, False);
            shown_ = true;
        }
    }

    static XRectangle rectangle(const Box& b) {
        return {static_cast<short>(b.left), static_cast<short>(b.top),
                static_cast<unsigned short>(b.width()), static_cast<unsigned short>(b.height())};
    }

    void convert(const PixelBuffer& pixels, const Box& area, Image& i) const {
        converter_->convert(pixels, area, scale_, reinterpret_cast<std::uint8_t*>(i.image->data),
                            i.image->bytes_per_line);
    }

    void destroy(Image& i) {
        if (i.image == nullptr)
            return;
        if (i.shared) {
            XShmDetach(display_, &i.segment);
            XSync(display_, False);
            shmdt(i.segment.shmaddr);
            i.image->data = nullptr;
        }
        XDestroyImage(i.image);
        i.image = nullptr;
    }

    // Returns once the server has read what `i` was last asked to show. Requests are handled
    // in order, so once the server has answered anything sent after it, it has; a completion
    // event the server sends after reading it usually says so already.
    void waitUntilRead(const Image& i) {
        if (i.shared)
            waitUntilProcessed(i.lastPut);
    }

    void waitUntilProcessed(unsigned long request) {
        if (LastKnownRequestProcessed(display_) >= request)
            return;
        XEventsQueued(display_, QueuedAfterReading);
        if (LastKnownRequestProcessed(display_) < request)
            XSync(display_, False);
    }

    // Whether the server has read what `i` was last asked to show, without waiting.
    bool readByServer(const Image& i) {
        if (!i.shared || LastKnownRequestProcessed(display_) >= i.lastPut)
            return true;
        XEventsQueued(display_, QueuedAfterReading);
        return LastKnownRequestProcessed(display_) >= i.lastPut;
    }

    // The image the next present goes to. The images the server has read by now are free,
    // and the one shown last, which lacks nothing, is taken first: the server has usually
    // read it by the next present (the big band's step at 1920x1080 sends about 60,000
    // pixels, which the other image would have to take too, from the step before). Until it
    // has, the other image is taken, brought up by what it lacks, as when the images take
    // turns; when that is much (the image shown last having been used again for many
    // flushes), waiting for the server is cheaper, until the waits have cost about what
    // bringing the other image up would.
    int nextImage() {
        for (int i = 0; i < turns_.images(); ++i) {
            if (turns_.beingRead(i) && readByServer(images_[static_cast<std::size_t>(i)]))
                turns_.released(i);
        }
        const int shown = turns_.shown();
        if (turns_.images() > 1 && turns_.beingRead(shown)) {
            const long long lacking = stale_->lackingPixels(1 - shown);
            if (lacking > kFreeSwitchPixels && waitedNs_ < lacking * kConvertNsPerPixel) {
                const auto begin = std::chrono::steady_clock::now();
                waitUntilRead(images_[static_cast<std::size_t>(shown)]);
                turns_.released(shown);
                waitedNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - begin)
                                 .count();
            }
        }
        const int turn = turns_.take([&](int i) {
            waitUntilRead(images_[static_cast<std::size_t>(i)]);
            turns_.released(i);
        });
        if (turn != shown)
            waitedNs_ = 0;
        return turn;
    }

    void sharedImage(Image& i, Visual* visual, int depth, int w, int h) {
        XImage* image =
            XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &i.segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image == nullptr)
            return;
        i.segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h,
                                 IPC_CREAT | 0600);
        if (i.segment.shmid < 0) {
            XDestroyImage(image);
            return;
        }
        i.segment.shmaddr = image->data = static_cast<char*>(shmat(i.segment.shmid, nullptr, 0));
        i.segment.readOnly = False;
        bool attached = false;
        if (i.segment.shmaddr != reinterpret_cast<char*>(-1)) {
            attachRefused = false;
            XSync(display_, False);
            const XErrorHandler previous = XSetErrorHandler(noteAttachRefused);
            XShmAttach(display_, &i.segment);
            XSync(display_, False);
            XSetErrorHandler(previous);
            attached = !attachRefused;
        }
        // The segment goes away with the last process that has it attached, whatever happens.
        shmctl(i.segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (i.segment.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(i.segment.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            return;
        }
        i.image = image;
        i.shared = true;
    }

    Result<void> plainImage(Image& i, Visual* visual, int depth, int w, int h) {
        i.image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (i.image == nullptr)
            return Failure{"cannot make an image for the window"};
        i.image->data = static_cast<char*>(
            std::calloc(static_cast<std::size_t>(i.image->bytes_per_line) * h, 1));
        if (i.image->data == nullptr)
            return Failure{"out of memory for the window's image"};
        return {};
    }

    // Whether the rectangles lie in bands, as the server keeps clip lists: sorted by row and
    // column, those of a row as high as each other, apart, and the bands apart.
    bool banded() const {
        for (std::size_t i = 1; i < rects_.size(); ++i) {
            const XRectangle& a = rects_[i - 1];
            const XRectangle& b = rects_[i];
            const bool sameBand = a.y == b.y && a.height == b.height && a.x + a.width <= b.x;
            const bool nextBand = b.y >= a.y + a.height;
            if (!sameBand && !nextBand)
                return false;
        }
        return true;
    }

    // With shared memory, one request for all the rectangles: the image's bounding box, clipped
    // to them, and the server says when it has read it. Without, each rectangle's pixels travel
    // in a request of their own. The image is then the one shown.
    void send(int index) {
        turns_.sent(index);
        Image& i = images_[static_cast<std::size_t>(index)];
        if (rects_.empty())
            return;
        if (!i.shared) {
            XSetClipMask(display_, gc_, None);
            for (const XRectangle& r : rects_)
                XPutImage(display_, window_, gc_, i.image, r.x, r.y, r.x, r.y, r.width, r.height);
            XFlush(display_);
            return;
        }
        Box all;
        for (const XRectangle& r : rects_)
            all = unite(all, Box::ltrb(r.x, r.y, r.x + r.width, r.y + r.height));
        if (rects_.size() > 1) {
            XSetClipRectangles(display_, gc_, 0, 0, rects_.data(), static_cast<int>(rects_.size()),
                               banded() ? YXBanded : Unsorted);
        } else {
            XSetClipMask(display_, gc_, None);
        }
        XShmPutImage(display_, window_, gc_, i.image, all.left, all.top, all.left, all.top,
                     static_cast<unsigned>(all.width()), static_cast<unsigned>(all.height()), True);
        i.lastPut = NextRequest(display_) - 1;
        XFlush(display_);
    }

    Display* display_;
    Window window_;
    int width_, height_, scale_;
    std::unique_ptr<PixelConverter> converter_;
    std::array<Image, 2> images_;
    ImageTurns turns_{1};
    // What an image lacks and a flush's areas mostly overlap, in bands of the same rows: they
    // are converted as one, in bands again, each pixel once.
    static constexpr int kBandRows = 8;
    Bands bands_{width_, height_};
    // The images take turns while the other lacks no more than this; about two big steps'
    // pixels at 1920x1080.
    static constexpr long long kFreeSwitchPixels = 1 << 17;
    // About what converting a pixel costs, a little more than copying it.
    static constexpr long long kConvertNsPerPixel = 1;
    long long waitedNs_ = 0;       // waiting for the image shown last since the images last turned
    bool shown_ = false;           // whether anything has been presented
    bool offersMemory_ = false;    // whether the port can draw in image 0, the only one
    bool handedOut_ = false;       // whether it does
    unsigned long putBefore_ = 0;  // drawn in place: the put before the last
    std::unique_ptr<StaleAreas> stale_;
    GC gc_ = nullptr;
    std::vector<XRectangle> rects_;
};

}  // namespace

Result<std::unique_ptr<NativeSurface>> makeX11Surface(void* display, unsigned long window,
                                                      int width, int height, int scale) {
    auto surface =
        std::make_unique<X11Surface>(static_cast<Display*>(display), window, width, height, scale);
    if (Result<void> opened = surface->open(); !opened)
        return Failure{opened.error()};
    return std::unique_ptr<NativeSurface>(std::move(surface));
}

}  // namespace tb
