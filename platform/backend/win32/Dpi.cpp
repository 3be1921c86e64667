// The per-DPI calls, looked up once in user32, with the system-DPI calls as their stand-ins.
#include "platform/backend/win32/Dpi.h"

namespace kv {

namespace {

// Answers DPI questions through user32 functions found at run time, so the program still starts
// where they don't exist. Each public function goes through Calls(), whose first use fills this
// table; a null entry means the system lacks that function and the older call is used. The DPI
// queries fall back in steps: window, system, screen device context, then StandardDpi.
struct PerDpiCalls {
    decltype(&::SetProcessDpiAwarenessContext) setProcessAwareness = nullptr;
    decltype(&::GetDpiForWindow) dpiForWindow = nullptr;
    decltype(&::GetDpiForSystem) dpiForSystem = nullptr;
    decltype(&::AdjustWindowRectExForDpi) adjustWindowRect = nullptr;
    decltype(&::SystemParametersInfoForDpi) systemParameters = nullptr;
    decltype(&::GetSystemMetricsForDpi) systemMetrics = nullptr;
};

template <class Function> void Find(HMODULE module, const char* name, Function& function)
{
    // GetProcAddress gives null for a name the module doesn't export, and that null is what
    // callers test.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const PerDpiCalls& Calls()
{
    // Initialised once, on first use, and read-only afterwards. GetModuleHandleW takes no
    // reference, so there is nothing to release.
    static const PerDpiCalls calls = [] {
        PerDpiCalls found;
        if (const HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
            Find(user, "SetProcessDpiAwarenessContext", found.setProcessAwareness);
            Find(user, "GetDpiForWindow", found.dpiForWindow);
            Find(user, "GetDpiForSystem", found.dpiForSystem);
            Find(user, "AdjustWindowRectExForDpi", found.adjustWindowRect);
            Find(user, "SystemParametersInfoForDpi", found.systemParameters);
            Find(user, "GetSystemMetricsForDpi", found.systemMetrics);
        }
        return found;
    }();
    return calls;
}

UINT ScreenDpi()
{
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : StandardDpi;
}

} // namespace

void MakeProcessDpiAware()
{
    // Refused (and harmless) when the manifest has already set the awareness.
    if (Calls().setProcessAwareness) {
        if (!Calls().setProcessAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
            ::SetProcessDPIAware();
    } else {
        ::SetProcessDPIAware();
    }
}

UINT WindowDpi(HWND window)
{
    // A null window, a missing function and a failed call (0) all end at the system DPI.
    const UINT dpi = Calls().dpiForWindow && window ? Calls().dpiForWindow(window) : 0;
    return dpi != 0 ? dpi : SystemDpi();
}

UINT SystemDpi()
{
    const UINT dpi = Calls().dpiForSystem ? Calls().dpiForSystem() : 0;
    return dpi != 0 ? dpi : ScreenDpi();
}

RECT OuterRectForDpi(DWORD style, DWORD extendedStyle, int clientWidth, int clientHeight, UINT dpi)
{
    RECT rect {0, 0, clientWidth, clientHeight};
    // The rectangle starts at the client origin, so left and top come out negative: a 3-pixel
    // border around a width of 100 gives left -3, right 103, outer width 106.
    if (!Calls().adjustWindowRect || !Calls().adjustWindowRect(&rect, style, FALSE, extendedStyle, dpi)) {
        // Start again from the bare client size, in case the failed call changed the rectangle.
        rect = {0, 0, clientWidth, clientHeight};
        ::AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
    }
    return rect;
}

NONCLIENTMETRICSW NonClientMetricsForDpi(UINT dpi)
{
    NONCLIENTMETRICSW metrics {};
    // The system checks cbSize, so it must be set before either call.
    metrics.cbSize = sizeof metrics;
    if (!Calls().systemParameters
        || !Calls().systemParameters(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

int SystemMetricForDpi(int index, UINT dpi)
{
    // Zero is a valid metric, so it isn't treated as failure here. The fallback ignores `dpi`.
    return Calls().systemMetrics ? Calls().systemMetrics(index, dpi) : ::GetSystemMetrics(index);
}

} // namespace kv
