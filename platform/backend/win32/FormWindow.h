// One native top-level window of the Win32 backend: shows the form's client framebuffer 1:1 at
// every DPI and turns the close box (and Alt+F4) into a close request for the platform to decide on.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/win32/SystemLoopTimer.h"
#include "platform/runtime/Win32Api.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class FormWindow {
public:
    // `systemLoop` runs the platform's loop while the system's move or menu loop holds the thread.
    FormWindow(const WindowStyle& style, int clientWidth, int clientHeight,
        std::function<void()> onCloseRequest, SystemLoopTimer& systemLoop);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND Handle() const { return m_window; }
    // The frame a new window of this style has around its client area (on the primary monitor).
    static FrameMargins MarginsForStyle(const WindowStyle& style);
    // The frame the system actually put around this window.
    FrameMargins Margins() const;

    // Where the platform puts it, in its pixels (Dpi.h), and where on the screen, in the screen's.
    void Move(int left, int top);
    void MoveOnScreen(int left, int top);
    void SetClientSize(int width, int height);
    void SetVisible(bool visible);
    bool Visible() const;
    void Present(const PixelView& pixels);
    // Asks to close as the close box does; used by the scripted user.
    void ClickCloseBox();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc);
    // The outer size for the client size at the window's present DPI.
    SIZE OuterSize(int clientWidth, int clientHeight) const;

    HWND m_window = nullptr;
    DWORD m_style = 0;
    DWORD m_extendedStyle = 0;
    std::function<void()> m_onCloseRequest;
    SystemLoopTimer& m_systemLoop;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    // A copy of the last presented pixels, rows packed: WM_PAINT may come at any time.
    std::vector<std::uint32_t> m_pixels;
    int m_pixelsWidth = 0;
    int m_pixelsHeight = 0;
};

} // namespace kv
