// The backend scenarios on the Win32 desktop, under Wine. It supports all of them: a window's
// client area is read back as it paints it, and the form windows are disabled while any box is
// open.
#include "conformance/BackendConformance.h"

#include "platform/backend/win32/Win32Backend.h"
#include "platform/runtime/Win32Api.h"

namespace kv::test {
namespace {

struct Win32ConformanceDesktop {
    static bool Available() { return true; }
    static const char* Unavailable() { return ""; }
    std::unique_ptr<Backend> StartDesktop()
    {
        auto desktop = std::make_unique<Win32Backend>();
        m_desktop = desktop.get();
        return desktop;
    }

    static constexpr bool ShowsPixels = true;
    // What the window paints into a device context of ours, read back as 0x00RRGGBB.
    std::vector<std::uint32_t> Shown(Backend&, WindowId window, int, int, int width, int height)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HDC dc = ::CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = ::SelectObject(dc, bitmap);
        ::SendMessageW(Handle(window), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        ::GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        std::vector<std::uint32_t> pixels(first, first + std::size_t(width) * std::size_t(height));
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        for (auto& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }
    static constexpr bool BlocksInput = true;
    bool TakesInput(Backend&, WindowId window) { return ::IsWindowEnabled(Handle(window)) != FALSE; }

    HWND Handle(WindowId window) const { return static_cast<HWND>(m_desktop->NativeWindowHandle(window)); }
    Win32Backend* m_desktop = nullptr;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, BackendConformance, Win32ConformanceDesktop, DesktopName);

} // namespace
} // namespace kv::test
