// The Win32 backend's form window: a tool window with a close box only, not resizable, placed
// wherever the platform asks (off screen included), painting the last presented pixels. Its frame
// follows the DPI of the monitor it is on; its client area is the size the platform asked, each
// pixel a sharp square at that monitor's scale (Dpi.h).
#include "platform/backend/win32/FormWindow.h"

#include "platform/backend/win32/Dpi.h"

#include "platform/runtime/TemporaryFile.h"
#include "platform/runtime/WideText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kv {

namespace {

constexpr wchar_t WindowClassName[] = L"KelvaneForm";

void RegisterWindowClass(WNDPROC procedure)
{
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = WindowClassName;
        // No background brush: WM_PAINT covers the whole client area.
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered)
        throw std::runtime_error("cannot register the form window class");
}

// A caption and a close box, nothing to resize, minimise or maximise with.
DWORD StyleFor(const WindowStyle&)
{
    return WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

DWORD ExtendedStyleFor(const WindowStyle& style)
{
    return (style.toolWindow ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW) | (style.stayOnTop ? WS_EX_TOPMOST : 0);
}

} // namespace

FormWindow::FormWindow(const WindowStyle& style, int clientWidth, int clientHeight,
    std::function<void()> onCloseRequest, SystemLoopTimer& systemLoop)
    : m_style(StyleFor(style))
    , m_extendedStyle(ExtendedStyleFor(style))
    , m_onCloseRequest(std::move(onCloseRequest))
    , m_systemLoop(systemLoop)
    , m_clientWidth(clientWidth)
    , m_clientHeight(clientHeight)
{
    RegisterWindowClass(&FormWindow::Procedure);
    const UINT dpi = SystemDpi();
    const RECT outer = OuterRectForDpi(
        m_style, m_extendedStyle, ToScreen(clientWidth, dpi), ToScreen(clientHeight, dpi), dpi);
    m_window = ::CreateWindowExW(m_extendedStyle, WindowClassName, WideFromUtf8(style.caption).c_str(),
        m_style, 0, 0, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
        ::GetModuleHandleW(nullptr), this);
    if (!m_window)
        throw std::runtime_error("cannot create a form window");
    // The monitor it landed on decides its frame.
    SetClientSize(clientWidth, clientHeight);
}

FormWindow::~FormWindow()
{
    // The procedure must not reach this object once it is gone.
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    m_systemLoop.WindowGone(m_window);
    ::DestroyWindow(m_window);
}

FrameMargins FormWindow::MarginsForStyle(const WindowStyle& style)
{
    const UINT dpi = SystemDpi();
    const RECT outer = OuterRectForDpi(StyleFor(style), ExtendedStyleFor(style), 0, 0, dpi);
    return {FromScreen(-outer.left, dpi), FromScreen(-outer.top, dpi), FromScreen(outer.right, dpi),
        FromScreen(outer.bottom, dpi)};
}

FrameMargins FormWindow::Margins() const
{
    RECT outer {}, client {};
    ::GetWindowRect(m_window, &outer);
    ::GetClientRect(m_window, &client);
    POINT clientOrigin {0, 0};
    ::ClientToScreen(m_window, &clientOrigin);
    const UINT dpi = WindowDpi(m_window);
    return {FromScreen(clientOrigin.x - outer.left, dpi), FromScreen(clientOrigin.y - outer.top, dpi),
        FromScreen(outer.right - (clientOrigin.x + client.right), dpi),
        FromScreen(outer.bottom - (clientOrigin.y + client.bottom), dpi)};
}

void FormWindow::Move(int left, int top)
{
    const UINT dpi = SystemDpi();
    MoveOnScreen(ToScreen(left, dpi), ToScreen(top, dpi));
}

void FormWindow::MoveOnScreen(int left, int top)
{
    // Window positions travel as 16-bit values in some messages (WM_MOVE); further off screen
    // than that is no more invisible.
    constexpr int limit = std::numeric_limits<std::int16_t>::max();
    ::SetWindowPos(m_window, nullptr, std::clamp(left, -limit, limit), std::clamp(top, -limit, limit), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE FormWindow::OuterSize(int clientWidth, int clientHeight) const
{
    const UINT dpi = WindowDpi(m_window);
    const RECT outer = OuterRectForDpi(
        m_style, m_extendedStyle, ToScreen(clientWidth, dpi), ToScreen(clientHeight, dpi), dpi);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void FormWindow::SetClientSize(int width, int height)
{
    m_clientWidth = width;
    m_clientHeight = height;
    const SIZE outer = OuterSize(width, height);
    ::SetWindowPos(m_window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SetVisible(bool visible)
{
    ::ShowWindow(m_window, visible ? SW_SHOW : SW_HIDE);
}

bool FormWindow::Visible() const
{
    return ::IsWindowVisible(m_window) != FALSE;
}

void FormWindow::Present(const PixelView& pixels)
{
    m_pixelsWidth = std::max(pixels.width, 0);
    m_pixelsHeight = std::max(pixels.height, 0);
    m_pixels.resize(std::size_t(m_pixelsWidth) * std::size_t(m_pixelsHeight));
    for (int y = 0; y < m_pixelsHeight; ++y)
        std::copy_n(pixels.pixels + y * pixels.stride, m_pixelsWidth,
            m_pixels.begin() + std::ptrdiff_t(y) * m_pixelsWidth);
    ::InvalidateRect(m_window, nullptr, FALSE);
    // Painted now rather than when the queue is next read: the slide must show every step.
    ::UpdateWindow(m_window);
}

void FormWindow::ClickCloseBox()
{
    ::PostMessageW(m_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FormWindow::Paint(HDC dc)
{
    RECT client {};
    ::GetClientRect(m_window, &client);
    const UINT dpi = WindowDpi(m_window);
    const int shownWidth = ToScreen(m_pixelsWidth, dpi), shownHeight = ToScreen(m_pixelsHeight, dpi);
    if (!m_pixels.empty()) {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_pixelsWidth;
        info.bmiHeader.biHeight = -m_pixelsHeight; // top-down, as our rows are
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32; // 0x00RRGGBB is a 32-bit DIB's BGRX byte order
        info.bmiHeader.biCompression = BI_RGB;
        // Each pixel a square of screen pixels, never smoothed (1:1 at 96 dots per inch).
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchDIBits(dc, 0, 0, shownWidth, shownHeight, 0, 0, m_pixelsWidth, m_pixelsHeight,
            m_pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
    // Whatever the pixels do not cover (before the first present, or while a resize is pending).
    const HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
    const RECT right {shownWidth, 0, client.right, client.bottom};
    const RECT below {0, shownHeight, std::min<LONG>(shownWidth, client.right), client.bottom};
    if (right.left < right.right)
        ::FillRect(dc, &right, face);
    if (below.top < below.bottom)
        ::FillRect(dc, &below, face);
}

LRESULT CALLBACK FormWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The handle is needed before CreateWindowExW returns it: the first messages come first.
        auto* created
            = static_cast<FormWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->m_window = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    if (self->m_systemLoop.HandleMessage(window, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_CLOSE:
        // The platform decides what a close means; the window stays until it is destroyed.
        self->m_onCloseRequest();
        return 0;
    case WM_GETMINMAXINFO: {
        // The system keeps captioned windows wide enough for their caption buttons; the platform
        // sizes the client area itself (a tiny picture gives a tiny window), down to no client at all.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE frame = self->OuterSize(0, 0);
        limits->ptMinTrackSize = {frame.cx, frame.cy};
        // Nor does the screen's size limit it: at a large scale the window may be taller than a
        // small screen, as the slide has it partly off screen anyway.
        const SIZE asked = self->OuterSize(self->m_clientWidth, self->m_clientHeight);
        limits->ptMaxTrackSize = {std::max<LONG>(limits->ptMaxTrackSize.x, asked.cx),
            std::max<LONG>(limits->ptMaxTrackSize.y, asked.cy)};
        return 0;
    }
    case WM_DPICHANGED: {
        // Moved onto a monitor of another scale: the frame and the client area take the window's
        // new DPI (the client's pixels are shown at the new scale). The platform's next move
        // places the window exactly; until then it stays where the system suggests.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        const SIZE outer = self->OuterSize(self->m_clientWidth, self->m_clientHeight);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_ENDSESSION:
        // The session ends once this returns: a save in progress leaves nothing behind.
        if (wParam)
            RemovePendingTemporaryFile();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        self->Paint(::BeginPaint(window, &paint));
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: // PrintWindow and the like: the client area into their device context
        self->Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace kv
