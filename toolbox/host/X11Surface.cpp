/*
 * Shows port pixels in an X window through one XImage kept at device size, placed in shared memory
 * if the server accepts the segment and in ordinary memory otherwise. Opening works out the
 * visual's pixel layout, makes the image and decides whether callers may draw straight into it. A
 * present converts the changed areas unless drawing is direct, then turns them into device
 * rectangles and sends them in one request; a repair sends again what the image already holds.
 * Before shared memory is written, the server must have finished reading the last put.
 */
#include "X11Surface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "PixelFormat.h"

namespace tb {

namespace {

// Set by the handler below while a shared-memory attach is being tried.
bool attachRefused = false;

// Xlib's default error handler ends the process, so this one stands in while an attach is tried
// and turns a refusal into a flag. Xlib ignores the returned value.
int noteAttachRefused(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// The names stand in the order of X's visual class numbers, 0 to 5, so depth 8 with class 3 gives
// "8-bit PseudoColor".
std::string visualName(const XWindowAttributes& a) {
    static const char* const classes[] = {"StaticGray",  "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
    const int c = a.visual->c_class;
    return std::to_string(a.depth) + "-bit " + (c >= 0 && c < 6 ? classes[c] : "unknown");
}

// Depth counts the significant bits, not the storage: a server that lists depth 24 with 32 bits
// per pixel gives 32 here, which open() turns into 4 bytes. A depth that is not listed gives 0.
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

class X11Surface final : public NativeSurface {
  public:
    X11Surface(Display* display, Window window, int width, int height, int scale)
        : display_(display), window_(window), width_(width), height_(height), scale_(scale) {}

    // Also cleans up after an open() that failed halfway, so each resource is tested first.
    ~X11Surface() override {
        if (gc_ != nullptr)
            XFreeGC(display_, gc_);
        if (image_ != nullptr) {
            if (shared_) {
                XShmDetach(display_, &segment_);
                // The server handles the outstanding puts and the detach before the mapping is
                // dropped here.
                XSync(display_, False);
                shmdt(segment_.shmaddr);
                image_->data = nullptr;
            }
            // For an image in ordinary memory this also frees the calloc'd pixels.
            XDestroyImage(image_);
        }
    }

    bool open(std::string& error) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
            error = "the window has gone";
            return false;
        }
        Visual* visual = attributes.visual;
        PixelFormat format;
        format.bytesPerPixel = bitsPerPixelFor(display_, attributes.depth) / 8;
        format.red = static_cast<std::uint32_t>(visual->red_mask);
        format.green = static_cast<std::uint32_t>(visual->green_mask);
        format.blue = static_cast<std::uint32_t>(visual->blue_mask);
        format.msbFirst = ImageByteOrder(display_) == MSBFirst;
        // In the other visual classes a pixel is an index into a colormap or a grey level, so the
        // three masks would not describe it.
        const bool trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
        if (!trueColour || !format.valid()) {
            error = "the display's " + visualName(attributes) + " visual is not supported";
            return false;
        }
        converter_ = std::make_unique<PixelConverter>(format);

        const int w = width_ * scale_;
        const int h = height_ * scale_;
        if (XShmQueryExtension(display_))
            image_ = sharedImage(visual, attributes.depth, w, h);
        if (image_ == nullptr) {
            // A display elsewhere cannot read our memory: images then travel in requests.
            image_ =
                XCreateImage(display_, visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                             nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
            if (image_ == nullptr) {
                error = "cannot make an image for the window";
                return false;
            }
            // The buffer can be allocated only now, because XCreateImage works out bytes_per_line
            // from the width and the 32-bit padding.
            image_->data = static_cast<char*>(
                std::calloc(static_cast<std::size_t>(image_->bytes_per_line) * h, 1));
            if (image_->data == nullptr) {
                error = "out of memory for the window's image";
                return false;
            }
        }
        // Callers step through the port's rows without padding, so the stride must match exactly:
        // at width 640 with 4-byte pixels a row must be 2560 bytes, and a longer one means
        // converting instead.
        direct_ = shared_ && scale_ == 1 && format.isPortFormat() &&
                  image_->bytes_per_line == width_ * static_cast<int>(sizeof(Pixel));
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
        return true;
    }

    Pixel* sharedPixels() override {
        return direct_ ? reinterpret_cast<Pixel*>(image_->data) : nullptr;
    }

    // Waits only when needed: with lastPut_ at 120 and replies known up to 118 it syncs, at 120 or
    // later it returns at once. In direct mode present() does not call this, so whoever writes to
    // sharedPixels() has to call it first.
    void beforeWriting() override {
        // Requests are handled in order, so once the server has answered anything sent after
        // the last image, it has read that image.
        if (shared_ && lastPut_ != 0 && LastKnownRequestProcessed(display_) < lastPut_)
            XSync(display_, False);
    }

    void present(const PixelBuffer& pixels, const std::vector<Box>& areas) override {
        if (areas.empty())
            return;
        if (!direct_) {
            beforeWriting();
            for (const Box& area : areas) {
                converter_->convert(pixels, area, scale_,
                                    reinterpret_cast<std::uint8_t*>(image_->data),
                                    image_->bytes_per_line);
            }
        }
        rects_.clear();
        const Box limit = Box::fromSize(image_->width, image_->height);
        for (const Box& area : areas) {
            // Areas come in port pixels and the image is in device pixels: at scale 2, an area
            // from (10, 5) to (20, 15) becomes (20, 10) to (40, 30).
            const Box b = intersect(Box{area.left * scale_, area.top * scale_, area.right * scale_,
                                        area.bottom * scale_},
                                    limit);
            if (!b.empty())
                rects_.push_back(rectangle(b));
        }
        send();
    }

    // Takes device pixels, unlike present(), and converts nothing, since the image still holds
    // what was last put in it.
    void repair(const Box& deviceArea) override {
        const Box b = intersect(deviceArea, Box::fromSize(image_->width, image_->height));
        if (b.empty())
            return;
        rects_.assign(1, rectangle(b));
        send();
    }

  private:
    static XRectangle rectangle(const Box& b) {
        return {static_cast<short>(b.left), static_cast<short>(b.top),
                static_cast<unsigned short>(b.width()), static_cast<unsigned short>(b.height())};
    }

    // Returns null at any failure with its own resources released, and open() then falls back to
    // an ordinary image. shared_ is set only on success.
    XImage* sharedImage(Visual* visual, int depth, int w, int h) {
        XImage* image =
            XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &segment_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image == nullptr)
            return nullptr;
        segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h,
                                IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            XDestroyImage(image);
            return nullptr;
        }
        segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        bool attached = false;
        if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
            attachRefused = false;
            // Errors from earlier requests are delivered to the previous handler first, so they
            // are not mistaken for a refused attach.
            XSync(display_, False);
            const XErrorHandler previous = XSetErrorHandler(noteAttachRefused);
            XShmAttach(display_, &segment_);
            // A refusal arrives asynchronously, so the answer must be in before the handler is
            // restored, the flag is read and the segment is marked for removal.
            XSync(display_, False);
            XSetErrorHandler(previous);
            attached = !attachRefused;
        }
        // The segment goes away with the last process that has it attached, whatever happens.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (segment_.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(segment_.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            return nullptr;
        }
        shared_ = true;
        return image;
    }

    // One request for all the rectangles: the image's bounding box, clipped to them.
    void send() {
        if (rects_.empty())
            return;
        Box all;
        for (const XRectangle& r : rects_)
            all = unite(all, Box{r.x, r.y, r.x + r.width, r.y + r.height});
        // The clip keeps unchanged ground between the areas from being redrawn: rectangles at (0,
        // 0) to (10, 10) and (90, 40) to (100, 50) go as one 100 x 50 box, but only those two
        // corners are drawn. A single rectangle equals its bounding box, so the clip left by an
        // earlier call is removed.
        if (rects_.size() > 1) {
            XSetClipRectangles(display_, gc_, 0, 0, rects_.data(), static_cast<int>(rects_.size()),
                               Unsorted);
        } else {
            XSetClipMask(display_, gc_, None);
        }
        const auto w = static_cast<unsigned>(all.width());
        const auto h = static_cast<unsigned>(all.height());
        if (shared_) {
            XShmPutImage(display_, window_, gc_, image_, all.left, all.top, all.left, all.top, w, h,
                         False);
            // The serial number of the put just queued, which beforeWriting() compares with the
            // server's progress; no completion event is asked for.
            lastPut_ = NextRequest(display_) - 1;
        } else {
            XPutImage(display_, window_, gc_, image_, all.left, all.top, all.left, all.top, w, h);
        }
        // Xlib buffers requests, so without a flush the pixels could wait there until some later
        // call.
        XFlush(display_);
    }

    // Borrowed from the caller and not closed here.
    Display* display_;
    Window window_;
    // Width and height are in port pixels; the image is scale_ times as large each way.
    int width_, height_, scale_;
    std::unique_ptr<PixelConverter> converter_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    bool direct_ = false;
    GC gc_ = nullptr;
    std::vector<XRectangle> rects_;
    // 0 until the first shared put, when there is nothing to wait for.
    unsigned long lastPut_ = 0;
};

}  // namespace

std::unique_ptr<NativeSurface> makeX11Surface(void* display, unsigned long window, int width,
                                              int height, int scale, std::string& error) {
    auto surface =
        std::make_unique<X11Surface>(static_cast<Display*>(display), window, width, height, scale);
    // On failure the half-made surface is destroyed here, and its destructor releases what open()
    // had acquired.
    if (!surface->open(error))
        return nullptr;
    return surface;
}

}  // namespace tb
