// The Win32 backend at the screen's scale, whatever it is (96 DPI in the usual test prefix, 144
// in the real PC's of tests/win32/real-pc.sh, which sets KELVANE_TEST_DPI): the process is aware
// of each monitor's DPI as the program's manifest says, a window's client area is the pixels
// asked for at that scale inside a frame of that DPI (also when the window moves to a monitor of
// another scale), and a box speaks in that DPI's message font.
#include "platform/backend/win32/Dpi.h"
#include "platform/backend/win32/Win32Backend.h"

#include "platform/runtime/Win32Api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

// The DPI the test run's prefix was set up with, when it says so.
UINT ExpectedDpi()
{
    const char* dpi = std::getenv("KELVANE_TEST_DPI");
    return dpi && *dpi ? UINT(std::stoi(dpi)) : 0;
}

HWND Handle(Win32Backend& backend, WindowId window)
{
    return static_cast<HWND>(backend.NativeWindowHandle(window));
}

TEST(Win32Dpi, TheProcessIsAwareOfEachMonitorsDpi)
{
    // Read before any backend exists: the manifest the test program shares with the program did it.
    EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()),
        DPI_AWARENESS_PER_MONITOR_AWARE);
    if (const UINT expected = ExpectedDpi())
        EXPECT_EQ(::GetDpiForSystem(), expected) << "the prefix is not at the scale the run asked for";
}

TEST(Win32Dpi, TheClientAreaIsTheAskedPixelsAtTheWindowsScaleInAFrameOfItsDpi)
{
    Win32Backend backend;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 10, 10);
    const HWND handle = Handle(backend, window);
    backend.SetWindowVisible(window, true);
    const UINT dpi = ::GetDpiForWindow(handle);
    if (const UINT expected = ExpectedDpi())
        EXPECT_EQ(dpi, expected);

    const struct {
        const char* what;
        int width, height;
    } cases[] = {{"a picture", 300, 200}, {"one pixel", 1, 1}, {"a wide one", 640, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend.SetClientSize(window, c.width, c.height);
        RECT client {};
        ::GetClientRect(handle, &client);
        EXPECT_EQ(client.right, ToScreen(c.width, dpi));
        EXPECT_EQ(client.bottom, ToScreen(c.height, dpi));
        // The frame is the one the system draws at this DPI, and the platform is told it.
        RECT expectedOuter {0, 0, ToScreen(c.width, dpi), ToScreen(c.height, dpi)};
        ::AdjustWindowRectExForDpi(&expectedOuter, DWORD(::GetWindowLongPtrW(handle, GWL_STYLE)), FALSE,
            DWORD(::GetWindowLongPtrW(handle, GWL_EXSTYLE)), dpi);
        RECT outer {};
        ::GetWindowRect(handle, &outer);
        EXPECT_EQ(outer.right - outer.left, expectedOuter.right - expectedOuter.left);
        EXPECT_EQ(outer.bottom - outer.top, expectedOuter.bottom - expectedOuter.top);
        const FrameMargins frame = backend.WindowFrameMargins(window);
        EXPECT_EQ(frame.top, FromScreen(-expectedOuter.top, dpi));
        EXPECT_EQ(frame.left, FromScreen(-expectedOuter.left, dpi));
    }
}

TEST(Win32Dpi, MovingToAMonitorOfAnotherScaleShowsTheClientPixelsAtItsScale)
{
    Win32Backend backend;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 149, 120);
    const HWND handle = Handle(backend, window);
    backend.SetWindowVisible(window, true);
    RECT before {};
    ::GetWindowRect(handle, &before);
    // The system suggests the window scaled by the new monitor's factor (here 1.5) where it now is.
    RECT suggested {
        40, 30, 40 + (before.right - before.left) * 3 / 2, 30 + (before.bottom - before.top) * 3 / 2};
    const UINT dpi = ::GetDpiForWindow(handle);
    ::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT client {}, outer {};
    ::GetClientRect(handle, &client);
    ::GetWindowRect(handle, &outer);
    EXPECT_EQ(client.right, ToScreen(149, dpi));
    EXPECT_EQ(client.bottom, ToScreen(120, dpi));
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 30);
}

TEST(Win32Dpi, ABoxSpeaksInTheMessageFontOfItsDpi)
{
    Win32Backend backend;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 100, 100);
    backend.SetWindowVisible(window, true);
    BoxRequest request;
    request.caption = "Kelvane";
    request.text = "保存しました。";
    request.buttons = {{"OK", 1}};
    const BoxId box = backend.OpenBox(request);
    const auto dialog = static_cast<HWND>(backend.NativeBoxHandle(box));
    ASSERT_TRUE(dialog);
    const UINT dpi = ::GetDpiForWindow(dialog);

    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi));
    const HWND button = ::FindWindowExW(dialog, nullptr, L"Button", nullptr);
    ASSERT_TRUE(button);
    LOGFONTW font {};
    ASSERT_TRUE(
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)), sizeof font, &font));
    EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(metrics.lfMessageFont.lfFaceName));
    // The measures grow with the scale: a button is 23 pixels high at 96 DPI.
    RECT place {};
    ::GetWindowRect(button, &place);
    EXPECT_EQ(place.bottom - place.top, ::MulDiv(23, int(dpi), 96));
    backend.DestroyNativeWindow(window);
}

TEST(Win32Dpi, ABoxIsAsWideAsItsLongestLineAndBreaksNoneOfThem)
{
    Win32Backend backend;
    BoxRequest request;
    request.caption = "Kelvane";
    // Longer than a box of the usual width: lines the system would break inside Japanese words.
    request.text = "「とても長い名前の写真ファイル.jpg」は Kelvane が読める画像ではありません。\n"
                   "読める形式：BMP、JPEG、PNG。別の画像ファイルを参照しますか？";
    request.buttons = {{"はい(&Y)", 6}, {"いいえ(&N)", 7}};
    const BoxId box = backend.OpenBox(request);
    const auto dialog = static_cast<HWND>(backend.NativeBoxHandle(box));
    ASSERT_TRUE(dialog);
    const HWND text = ::GetDlgItem(dialog, 91);
    ASSERT_TRUE(text);
    RECT place {};
    ::GetClientRect(text, &place);
    const HDC dc = ::GetDC(text);
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics {};
    ::GetTextMetricsW(dc, &metrics);
    RECT single {0, 0, 0, 0};
    const std::wstring first = L"「とても長い名前の写真ファイル.jpg」は Kelvane が読める画像ではありません。";
    ::DrawTextW(dc, first.c_str(), int(first.size()), &single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(text, dc);
    EXPECT_GE(place.right - place.left, single.right - single.left);
    EXPECT_EQ(place.bottom - place.top, 2 * metrics.tmHeight) << "a line was broken";
}

} // namespace
} // namespace kv
