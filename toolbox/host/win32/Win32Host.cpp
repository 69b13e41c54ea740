#include "Win32Host.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/shared/DisplayScale.h"
#include "host/shared/Placement.h"

namespace tb {

namespace {

// How long an idle poll waits for input. Long enough that holding the mouse still costs almost
// nothing (under Wine each question to the system is a round trip to its server and the X
// server), short enough that the tracker's loop never notices: a message ends it at once.
constexpr DWORD kIdleWaitMs = 20;

constexpr wchar_t kWindowClass[] = L"ToolboxWindow";
bool hostAlive = false;
// A caption and a close box; no resizing, no maximising: the window keeps its template's size.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = 0;

// The system's words for its last error, on one line.
std::string lastError() {
    const DWORD error = GetLastError();
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                          text[length - 1] == '.' || text[length - 1] == ' '))
        --length;
    std::string why(text, length);
    return why.empty() ? "system error " + std::to_string(error) : why;
}

// UTF-8 as Windows' UTF-16.
std::wstring wide(const std::string& text) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    }
    return out;
}

// The virtual key of the primary button, which is the right one when the user swapped them.
int primaryButton() {
    return GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
}

KeyCode keyFor(WPARAM key, LPARAM flags) {
    switch (key) {
        case VK_RETURN:
            // The keypad's Enter is Return with the extended-key flag.
            return (HIWORD(flags) & KF_EXTENDED) != 0 ? KeyCode::Enter : KeyCode::Return;
        case VK_ESCAPE:
            return KeyCode::Escape;
        default:
            return KeyCode::Other;
    }
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return owner->handle(window, message, wParam, lParam);
}

// The window's DPI where the system can tell it: Windows 10 and later, and Wine.
UINT dpiOf(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto call = user32 != nullptr
                          ? reinterpret_cast<GetDpiForWindowCall>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                          : nullptr;
    return call != nullptr ? call(window) : 0;
}

// Asks to be told the real DPI, and to draw every device pixel itself, instead of the system
// enlarging a 96-DPI window's pixels. Older systems, and Wine (which treats every process so
// already), refuse; that changes nothing.
void askForEveryDevicePixel() {
    using SetAwarenessCall = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto call = user32 != nullptr
                          ? reinterpret_cast<SetAwarenessCall>(reinterpret_cast<void*>(
                                GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                          : nullptr;
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (call != nullptr)
        call(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
}

}  // namespace

Win32Window::Win32Window(Win32Host& host, const WindowRequest& request)
    : host_(&host),
      width_(std::max(request.frame.width(), 1)),
      height_(std::max(request.frame.height(), 1)) {
    const int k = host.scale_;
    const int wide_ = width_ * k;
    const int high = height_ * k;

    // The content area at the request's place, the frame around it, wherever that puts it;
    // but on the screen: moved onto it where it fits, with its top-left corner at the screen's
    // where it does not, and the title bar never above the screen.
    RECT frameOnly{0, 0, 0, 0};
    AdjustWindowRectEx(&frameOnly, kWindowStyle, FALSE, kWindowExStyle);
    int left = request.frame.left * k;
    int top = request.frame.top * k;
    RECT asked{left, top, left + wide_, top + high};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&asked, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        const RECT& screen = monitor.rcWork;
        left = placed(left, wide_, screen.left, screen.right - screen.left);
        top = placed(top, high, screen.top - frameOnly.top,
                     screen.bottom - screen.top + frameOnly.top);
    }
    RECT outer{left, top, left + wide_, top + high};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
    outerWidth_ = outer.right - outer.left;
    outerHeight_ = outer.bottom - outer.top;

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = wide_;
    format.bmiHeader.biHeight = -high;  // top row first, as the port's
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    memory_ = CreateCompatibleDC(nullptr);
    bitmap_ = memory_ != nullptr
                  ? CreateDIBSection(memory_, &format, DIB_RGB_COLORS, &bits, nullptr, 0)
                  : nullptr;
    if (bitmap_ == nullptr || bits == nullptr) {
        const std::string why = lastError();
        close();
        host.fatal(("cannot make the window's pixels: " + why).c_str(), kNoDisplayStatus);
    }
    bits_ = static_cast<unsigned*>(bits);
    std::fill(bits_, bits_ + static_cast<std::size_t>(wide_) * high, 0x00FFFFFFu);
    previous_ = static_cast<HBITMAP>(SelectObject(memory_, bitmap_));

    SetLastError(0);
    window_ = CreateWindowExW(kWindowExStyle, kWindowClass, wide(request.title).c_str(),
                              kWindowStyle, outer.left, outer.top, outerWidth_, outerHeight_,
                              nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) {
        const std::string why = lastError();
        close();
        host.fatal(("cannot open a window: " + why).c_str(), kNoDisplayStatus);
    }
    host.open_.opened(this);
    // CreateWindowEx keeps a window within the screen's size before the window can say
    // otherwise (WM_GETMINMAXINFO comes first); from here on the window keeps its own.
    SetWindowPos(window_, HWND_TOP, outer.left, outer.top, outerWidth_, outerHeight_, 0);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    SetFocus(window_);
    UpdateWindow(window_);
}

Win32Window::~Win32Window() {
    if (host_ != nullptr)
        host_->open_.closed(this);
    close();
}

void Win32Window::close() {
    if (window_ != nullptr) {
        // Messages still on their way find no owner and go to the system's default handling.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    window_ = nullptr;
    if (memory_ != nullptr && previous_ != nullptr)
        SelectObject(memory_, previous_);
    if (bitmap_ != nullptr)
        DeleteObject(bitmap_);
    if (memory_ != nullptr)
        DeleteDC(memory_);
    memory_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    bits_ = nullptr;
    host_ = nullptr;
}

GlobalPoint Win32Window::origin() const {
    POINT corner{0, 0};
    if (window_ != nullptr)
        ClientToScreen(window_, &corner);
    return {corner.x, corner.y};
}

Box Win32Window::frame() const {
    const GlobalPoint at = origin();
    const int k = host_ != nullptr ? host_->scale_ : 1;
    const int l = floorDiv(at.x, k);
    const int t = floorDiv(at.y, k);
    return Box::ltrb(l, t, l + width_, t + height_);
}

GlobalPoint Win32Window::toGlobal(int x, int y) const {
    const GlobalPoint at = origin();
    const int k = host_->scale_;
    return {floorDiv(at.x + x, k), floorDiv(at.y + y, k)};
}

void Win32Window::present(const PixelBuffer& pixels, const std::vector<Box>& areas) {
    if (window_ == nullptr || areas.empty())
        return;
    const int k = host_->scale_;
    // GDI may still be reading the DIB section for an earlier BitBlt.
    GdiFlush();
    const Box inside = intersect(pixels.bounds(), Box::fromSize(width_, height_));
    HDC dc = GetDC(window_);
    for (const Box& area : areas) {
        const Box a = intersect(area, inside);
        if (a.empty())
            continue;
        converter_.convert(pixels, a, k, reinterpret_cast<std::uint8_t*>(bits_),
                           width_ * k * static_cast<int>(sizeof *bits_));
        if (dc != nullptr)
            show(dc, a.left * k, a.top * k, a.right * k, a.bottom * k);
    }
    if (dc != nullptr)
        ReleaseDC(window_, dc);
}

void Win32Window::show(HDC dc, int left, int top, int right, int bottom) const {
    BitBlt(dc, left, top, right - left, bottom - top, memory_, left, top, SRCCOPY);
}

long long Win32Window::handle(HWND window, unsigned message, unsigned long long wParam,
                              long long lParam) {
    // Messages come while CreateWindowEx is still making the window.
    window_ = window;
    Win32Host& host = *host_;
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window_, &paint);
            if (dc != nullptr) {
                GdiFlush();
                show(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                     paint.rcPaint.bottom);
            }
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            // Any size the window needs, the screen's or larger.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, outerWidth_);
            limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, outerHeight_);
            return 0;
        }
        case WM_WINDOWPOSCHANGING: {
            // Whoever changes the window's size, it keeps its own.
            auto* change = reinterpret_cast<WINDOWPOS*>(lParam);
            if ((change->flags & SWP_NOSIZE) == 0 && outerWidth_ > 0) {
                change->cx = outerWidth_;
                change->cy = outerHeight_;
            }
            return 0;
        }
        case WM_ERASEBKGND:
            // WM_PAINT covers every pixel.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            const bool down = message == WM_LBUTTONDOWN;
            // The window keeps the mouse while the button is down, wherever the pointer goes.
            if (down)
                SetCapture(window_);
            host.button(down, toGlobal(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), this);
            if (!down && GetCapture() == window_)
                ReleaseCapture();
            return 0;
        }
        case WM_MOUSEMOVE:
            host.pointer_ = toGlobal(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            host.inputChanged_ = true;
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the mouse: the drag ends as at a release, where the pointer is.
            if (host.button_.live()) {
                host.askPointer();
                host.button(false, host.pointer_, this);
            }
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Held keys repeat; only the first press counts.
            if ((lParam & (1LL << 30)) != 0)
                return 0;
            host.queue(InputEvent::Kind::Key, this);
            host.open_.newest().key = keyFor(wParam, lParam);
            return message == WM_SYSKEYDOWN ? DefWindowProcW(window_, message, wParam, lParam) : 0;
        case WM_CLOSE:
            // A request for the dialog to answer; the window stays until the toolbox closes it.
            host.queue(InputEvent::Kind::Close, this);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

Result<std::unique_ptr<Host>> Win32Host::open(const FaultHandlers& faults) {
    std::unique_ptr<Win32Host> host(new Win32Host(faults.onFatal));
    if (Result<void> started = host->start(); !started)
        return Failure{started.error()};
    return std::unique_ptr<Host>(std::move(host));
}

Win32Host::Win32Host(FatalHandler onFatal) : sole_(hostAlive, "window host"), onFatal_(onFatal) {}

Result<void> Win32Host::start() {
    askForEveryDevicePixel();
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = windowProcedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kWindowClass;
    if (RegisterClassExW(&type) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return Failure{"cannot open the display: " + lastError()};

    // A hidden window tells whether windows can be made at all (under Wine without an X
    // server they cannot) and the DPI they are shown at.
    SetLastError(0);
    HWND probe = CreateWindowExW(kWindowExStyle, kWindowClass, L"", kWindowStyle, 0, 0, 1, 1,
                                 nullptr, nullptr, type.hInstance, nullptr);
    if (probe == nullptr) {
        // Under Wine without an X server the call fails without saying why.
        const bool said = GetLastError() != 0;
        return Failure{std::string("cannot open the display: no window can be made") +
                       (said ? ": " + lastError() : "")};
    }
    const UINT dpi = dpiOf(probe);
    DestroyWindow(probe);

    ScaleHints hints;
    hints.toolboxScale = std::getenv("TOOLBOX_SCALE");
    // The window's DPI counts as Xft.dpi does on X11: in multiples of 96, rounded.
    const std::string dpiText = std::to_string(dpi);
    hints.xftDpi = dpi > 0 ? dpiText.c_str() : nullptr;
    const Result<int> scale = chooseScale(hints);
    if (!scale)
        return Failure{scale.error()};
    scale_ = *scale;
    return {};
}

Win32Host::~Win32Host() {
    open_.closeAll([](Win32Window* w) { w->close(); });
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

void Win32Host::fatal(const char* message, int status) const {
    endWith(onFatal_, message, status);
}

std::unique_ptr<HostWindow> Win32Host::openWindow(const WindowRequest& request) {
    auto window = std::make_unique<Win32Window>(*this, request);
    fresh_ = false;
    return window;
}

void Win32Host::showArrowCursor() {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ShowCursor(TRUE);
}

void Win32Host::queue(InputEvent::Kind kind, Win32Window* window) {
    InputEvent e;
    e.kind = kind;
    e.where = pointer_;
    e.window = window;
    open_.keep(e);
}

void Win32Host::button(bool down, GlobalPoint where, Win32Window* window) {
    pointer_ = where;
    inputChanged_ = true;
    if (down == button_.live())
        return;
    button_.set(down);
    queue(down ? InputEvent::Kind::Press : InputEvent::Kind::Release, window);
}

void Win32Host::drain() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            fatal("lost the connection to the display", kDisplayLostStatus);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool Win32Host::askPointer() {
    POINT at{};
    if (open_.empty() || !GetCursorPos(&at))
        return false;
    const int k = scale_;
    const GlobalPoint now{floorDiv(static_cast<int>(at.x), k), floorDiv(static_cast<int>(at.y), k)};
    bool changed = now != pointer_;
    pointer_ = now;
    // A release the window was not told of (the press came before the window took the mouse,
    // and the release went elsewhere) still ends the drag. A press always comes as a message.
    if (button_.live() && (GetAsyncKeyState(primaryButton()) & 0x8000) == 0) {
        button(false, now, open_.front());
        changed = true;
    }
    return changed;
}

void Win32Host::pollButton() {
    drain();
    inputChanged_ = askPointer() || inputChanged_;
    if (!inputChanged_) {
        // Holding still: sleep until a message comes or the wait is over.
        // While the window holds the mouse every move and the release come as messages, so
        // a wait that ends with none has nothing new to ask about; the next poll asks anyway.
        if (MsgWaitForMultipleObjectsEx(0, nullptr, kIdleWaitMs, QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT) {
            drain();
            askPointer();
        }
    }
    fresh_ = true;
    // A change still to be seen is seen by the next poll at once.
    inputChanged_ = button_.poll();
}

void Win32Host::takeInput() {
    if (!fresh_) {
        drain();
        askPointer();
    }
    fresh_ = false;
}

InputEvent Win32Host::nextEvent() {
    while (!open_.hasEvents()) {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            fatal(("lost the connection to the display: " + lastError()).c_str(),
                  kDisplayLostStatus);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    fresh_ = false;
    return open_.takeOldest();
}

}  // namespace tb
