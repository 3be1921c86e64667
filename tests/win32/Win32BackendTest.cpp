// The Win32 backend's windows under Wine's null display driver: the tool window's styles and
// caption, placement off screen, the exact client size and frame, pixels presented 1:1, and the
// close box reaching the platform as a request.
#include "platform/backend/win32/Win32Backend.h"
#include "platform/backend/win32/Dpi.h"
#include "win32/PaintedClient.h"

#include "platform/runtime/Win32Api.h"
#include "platform/shell/FileAddress.h"
#include "support/TempFolder.h"
#include "win32/StandInBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::PaintedClient;

HWND Handle(Win32Backend& backend, WindowId window)
{
    return static_cast<HWND>(backend.NativeWindowHandle(window));
}

RECT OuterRect(HWND window)
{
    RECT rect {};
    ::GetWindowRect(window, &rect);
    return rect;
}

SIZE ClientSize(HWND window)
{
    RECT rect {};
    ::GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
}

// A picture in which neighbouring pixels differ, so that a shifted or scaled copy shows.
std::vector<std::uint32_t> Pattern(int width, int height)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)]
                = std::uint32_t(x * 3) << 16 | std::uint32_t(y * 5) << 8 | 0x5A;
    return pixels;
}

TEST(Win32Backend, CreatesAStayOnTopToolWindowWithACloseBoxOnly)
{
    Win32Backend backend;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 120, 80);
    const HWND handle = Handle(backend, window);

    const auto extended = DWORD(::GetWindowLongPtrW(handle, GWL_EXSTYLE));
    EXPECT_TRUE(extended & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(extended & WS_EX_TOPMOST);
    const auto style = DWORD(::GetWindowLongPtrW(handle, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), DWORD(WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u)
        << "resizable or with more boxes";
    wchar_t caption[64] = {};
    ::GetWindowTextW(handle, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Kelvane！");
    EXPECT_FALSE(::IsWindowVisible(handle));
    backend.SetWindowVisible(window, true);
    EXPECT_TRUE(::IsWindowVisible(handle));
}

TEST(Win32Backend, PutsTheWindowWhereverAskedWithTheExactClientSizeAndItsRealFrame)
{
    Win32Backend backend;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 10, 10);
    const HWND handle = Handle(backend, window);
    backend.SetWindowVisible(window, true);
    // In the platform's pixels, of 96 dots per inch: on a scaled desktop each is a square of the
    // screen's (Dpi.h).
    const UINT dpi = SystemDpi();
    const ScreenSize screen = backend.PrimaryScreenSize();
    EXPECT_EQ(screen.width, FromScreen(::GetSystemMetrics(SM_CXSCREEN), dpi));
    EXPECT_EQ(screen.height, FromScreen(::GetSystemMetrics(SM_CYSCREEN), dpi));

    const struct {
        const char* where;
        int left, top, clientWidth, clientHeight;
    } cases[] = {
        {"on screen", 100, 80, 300, 200},
        {"above the screen, as the slide starts", 164, -620, 600, 600},
        {"past the right edge", screen.width + 5, 40, 149, 149},
        {"past the bottom edge", 0, screen.height + 400, 1, 1},
        {"left of the screen", -2000, 10, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        backend.SetClientSize(window, c.clientWidth, c.clientHeight);
        backend.MoveWindow(window, c.left, c.top);
        const RECT outer = OuterRect(handle);
        EXPECT_EQ(outer.left, ToScreen(c.left, dpi));
        EXPECT_EQ(outer.top, ToScreen(c.top, dpi));
        const SIZE client = ClientSize(handle);
        EXPECT_EQ(client.cx, ToScreen(c.clientWidth, dpi));
        EXPECT_EQ(client.cy, ToScreen(c.clientHeight, dpi));
        // The margins the platform is told add up to the outer size the system gave the window
        // (within the rounding of a scale).
        const FrameMargins frame = backend.WindowFrameMargins(window);
        const int slack = dpi == StandardDpi ? 0 : 2;
        EXPECT_NEAR(
            FromScreen(outer.right - outer.left, dpi), frame.left + c.clientWidth + frame.right, slack);
        EXPECT_NEAR(
            FromScreen(outer.bottom - outer.top, dpi), frame.top + c.clientHeight + frame.bottom, slack);
    }
    // Asked before any window exists, the margins are those a new tool window gets.
    const FrameMargins real = backend.WindowFrameMargins(window);
    const FrameMargins predicted = backend.WindowFrameMargins(0);
    EXPECT_EQ(predicted.left, real.left);
    EXPECT_EQ(predicted.top, real.top);
    EXPECT_EQ(predicted.right, real.right);
    EXPECT_EQ(predicted.bottom, real.bottom);
    EXPECT_GT(real.top, real.bottom) << "no caption";
}

TEST(Win32Backend, WhenTheSystemShowsNoAnimationsTheWindowStandsCentredWhateverTheMoves)
{
    BOOL animations = TRUE;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0));
    // For this process only (not written to the user's settings), and put back afterwards.
    ASSERT_TRUE(::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, nullptr, 0));
    struct Restore {
        BOOL animations;
        ~Restore() { ::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, IntToPtr(animations), 0); }
    } restore {animations};
    Win32Backend backend;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 10, 10);
    const HWND handle = Handle(backend, window);
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const auto expectCentred = [&] {
        const RECT outer = OuterRect(handle);
        EXPECT_EQ(outer.left, (screenWidth - (outer.right - outer.left)) / 2);
        EXPECT_EQ(outer.top, (screenHeight - (outer.bottom - outer.top)) / 2);
    };
    backend.MoveWindow(window, 164, -620); // parked above the screen, as a slide starts
    backend.SetClientSize(window, 600, 400);
    expectCentred();
    backend.SetWindowVisible(window, true);
    for (int top = -620; top < 100; top += 120) {
        backend.MoveWindow(window, 164, top);
        expectCentred();
    }
    const SIZE client = ClientSize(handle);
    EXPECT_EQ(client.cx, ToScreen(600, ::GetDpiForWindow(handle)));
    EXPECT_EQ(client.cy, ToScreen(400, ::GetDpiForWindow(handle)));
}

TEST(Win32Backend, PaintsThePresentedPixelsEachASharpSquareOfTheScreensScale)
{
    Win32Backend backend;
    constexpr int width = 64, height = 48;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, width, height);
    backend.MoveWindow(window, -30, 700); // partly off screen: what is painted does not depend on it
    backend.SetWindowVisible(window, true);
    const UINT dpi = ::GetDpiForWindow(Handle(backend, window));
    const int shownWidth = ToScreen(width, dpi), shownHeight = ToScreen(height, dpi);

    // Presented from a wider buffer: only `width` pixels of each row are the window's.
    constexpr int stride = width + 7;
    const auto picture = Pattern(stride, height);
    backend.PresentClient(window, {picture.data(), width, height, stride});
    const auto painted = PaintedClient(Handle(backend, window), shownWidth, shownHeight);
    // 1:1 at 96 dots per inch; at another scale the middle of each pixel's square shows it unmixed.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int shownX = (ToScreen(x, dpi) + ToScreen(x + 1, dpi)) / 2;
            const int shownY = (ToScreen(y, dpi) + ToScreen(y + 1, dpi)) / 2;
            wrong
                += painted[std::size_t(shownY * shownWidth + shownX)] != picture[std::size_t(y * stride + x)];
        }
    EXPECT_EQ(wrong, 0) << "first pixel " << std::hex << painted[0] << ", expected " << picture[0];

    // A later picture replaces the earlier one: the window keeps a copy, not a reference.
    std::vector<std::uint32_t> grey(std::size_t(width) * height, 0x808080);
    backend.PresentClient(window, {grey.data(), width, height, width});
    EXPECT_EQ(PaintedClient(Handle(backend, window), shownWidth, shownHeight),
        std::vector<std::uint32_t>(std::size_t(shownWidth) * std::size_t(shownHeight), 0x808080));
}

TEST(Win32Backend, CloseBoxAndAltF4AskThePlatformAndLeaveTheWindowStanding)
{
    Win32Backend backend;
    const WindowId first = backend.CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    const WindowId second = backend.CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    backend.SetWindowVisible(second, true);

    const struct {
        const char* how;
        UINT message;
        WPARAM wParam;
        WindowId window;
    } cases[] = {
        {"the close box", WM_SYSCOMMAND, SC_CLOSE, second},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, second},
        {"WM_CLOSE of a hidden window", WM_CLOSE, 0, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const LPARAM altDown = c.message == WM_SYSKEYDOWN ? LPARAM(1) << 29 : 0;
        ::PostMessageW(Handle(backend, c.window), c.message, c.wParam, altDown);
        backend.WaitUntil(backend.NowMs() + 2000);
        const auto events = backend.TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, BackendEvent::Kind::CloseRequested);
        EXPECT_EQ(events[0].window, c.window);
        EXPECT_TRUE(::IsWindow(Handle(backend, c.window)));
    }
    backend.DestroyNativeWindow(first);
    EXPECT_EQ(backend.TakeEvents().size(), 0u);
}

TEST(Win32Backend, WaitingEndsAtTheDeadlineOnItsMonotonicClock)
{
    Win32Backend backend;
    const std::int64_t start = backend.NowMs();
    backend.WaitUntil(start + 30);
    // Not a timing check: only that the wait neither returned early nor ran backwards.
    EXPECT_GE(backend.NowMs(), start + 30);
    EXPECT_TRUE(backend.TakeEvents().empty());
}

TEST(Win32Backend, HandsTheAddressToTheShellAsOneArgument)
{
    // Which addresses come here is the shell's decision (tests/shell/AddressPolicyTest.cpp); the
    // backend hands on what it is given.
    test::StandInBrowser browser;
    if (!browser.Ready())
        GTEST_SKIP() << "a real browser would start: only Wine's can be stood in for";
    test::TempFolder folder;
    // A folder with a Japanese name, as the installer's default folder has under a Japanese
    // account name.
    std::filesystem::create_directory(test::Utf8Path(folder / "写真"));
    const std::string page = folder / "写真/kelvane-info.html";
    std::ofstream(test::Utf8Path(page)) << "<!DOCTYPE html>";
    Win32Backend backend;

    EXPECT_TRUE(backend.OpenAddress("https://example.com/kelvane?page=1&lang=ja", ""));
    EXPECT_TRUE(backend.OpenAddress("HTTP://example.com/upper", ""));
    EXPECT_TRUE(backend.OpenAddress(FileAddress(page, PathStyle::Windows) + "?pf=w&sn=kelvane", page));
    auto opened = browser.Opened(3);
    std::sort(opened.begin(), opened.end());
    ASSERT_EQ(opened.size(), 3u);
    // The shell opens the page's file by its type's program: the browser gets the page itself
    // (in Wine's form), the query left behind.
    EXPECT_TRUE(opened[0].starts_with("1\n")) << opened[0];
    EXPECT_TRUE(opened[0].ends_with("kelvane-info.html")) << opened[0];
    // The shell writes the scheme in lower case; the rest arrives as given, in one argument.
    EXPECT_EQ(opened[1], "1\nhttp://example.com/upper");
    EXPECT_EQ(opened[2], "1\nhttps://example.com/kelvane?page=1&lang=ja");
}

// Where no program opens .html files (the shell's error 31), the program for web addresses gets
// the page.
TEST(Win32Backend, WithoutAProgramForHtmlFilesTheBrowserGetsThePage)
{
    if (test::StandInBrowser::HtmlFilesHaveAProgram())
        GTEST_SKIP() << "this machine has a program for .html files";
    test::StandInBrowser browser(false);
    if (!browser.Ready())
        GTEST_SKIP() << "a real browser would start: only Wine's can be stood in for";
    test::TempFolder folder;
    const std::string page = folder / "kelvane-info.html";
    std::ofstream(test::Utf8Path(page)) << "<!DOCTYPE html>";
    Win32Backend backend;

    EXPECT_TRUE(backend.OpenAddress(FileAddress(page, PathStyle::Windows) + "?pf=w&sn=kelvane", page));
    const auto opened = browser.Opened(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].ends_with("kelvane-info.html")) << opened[0];
}

} // namespace
} // namespace kv
