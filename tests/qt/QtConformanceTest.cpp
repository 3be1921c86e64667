// The backend scenarios on the Qt desktop, on the test program's Xvfb screen. It supports all of
// them: the screen is read back over X, and input is blocked while a box is open (the boxes are
// application-modal).
#include "conformance/BackendConformance.h"

#include "qt/XvfbServer.h"

#include "platform/backend/QtBackendEntry.h"

#include <QApplication>

#include <dlfcn.h>

namespace kv::test {
namespace {

struct QtConformanceDesktop {
    static QtBackendEntry Entry()
    {
        // Loaded once and never unloaded, as the program does.
        static void* const module = dlopen(KELVANE_QT_MODULE, RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<QtBackendEntry>(dlsym(module, QtBackendEntryName)) : nullptr;
    }
    static bool Available() { return Entry() && SharedXvfbRunning(); }
    static const char* Unavailable() { return "Xvfb or the Qt module is missing"; }
    std::unique_ptr<Backend> StartDesktop()
    {
        std::string error;
        return std::unique_ptr<Backend>(Entry()(&error));
    }

    static constexpr bool ShowsPixels = true;
    // Without a window manager the window has no frame: the client is where the window was put.
    std::vector<std::uint32_t> Shown(Backend&, WindowId, int left, int top, int width, int height)
    {
        return m_screen.Grab(left, top, width, height);
    }
    static constexpr bool BlocksInput = true;
    bool TakesInput(Backend&, WindowId) { return QApplication::activeModalWidget() == nullptr; }

    XClient m_screen;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, BackendConformance, QtConformanceDesktop, DesktopName);

} // namespace
} // namespace kv::test
