// The backend scenarios on the Win32 desktop, under Wine. It supports all of them: a window's
// client area is read back as it paints it, and the form windows are disabled while any box is
// open.
#include "conformance/BackendConformance.h"

#include "platform/backend/win32/Win32Backend.h"
#include "platform/runtime/Win32Api.h"
#include "win32/PaintedClient.h"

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
    std::vector<std::uint32_t> Shown(Backend&, WindowId window, int, int, int width, int height)
    {
        return PaintedClient(Handle(window), width, height);
    }
    static constexpr bool BlocksInput = true;
    bool TakesInput(Backend&, WindowId window) { return ::IsWindowEnabled(Handle(window)) != FALSE; }

    HWND Handle(WindowId window) const { return static_cast<HWND>(m_desktop->NativeWindowHandle(window)); }
    Win32Backend* m_desktop = nullptr;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, BackendConformance, Win32ConformanceDesktop, DesktopName);

} // namespace
} // namespace kv::test
