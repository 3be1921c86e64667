// The backend scenarios on the page's desktop, in a real browser (conformance_test.py opens this
// program's page in headless Chromium). It supports all of them: a window's canvas is read back,
// and a box is a modal dialog that keeps the page's input from the windows.
#include "conformance/BackendConformance.h"

#include "platform/backend/web/WebBackend.h"

#include <emscripten.h>

namespace kv::test {
namespace {

// clang-format off
EM_JS(void, ReadCanvas, (int window, std::uint32_t* pixels, int width, int height), {
    var canvas = Module['kelvaneDesktop'].windows.get(window).canvas;
    var data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    for (var i = 0; i < width * height; ++i)
        HEAPU32[(pixels >> 2) + i] = (data[4 * i] << 16 | data[4 * i + 1] << 8 | data[4 * i + 2]) >>> 0;
});

EM_JS(int, NoBoxOpen, (), {
    return document.querySelector('dialog.kv-box[open]') ? 0 : 1;
});
// clang-format on

struct WebConformanceDesktop {
    static bool Available() { return WebBackend::Available(); }
    static const char* Unavailable() { return "not in a page with the desktop"; }
    std::unique_ptr<Backend> StartDesktop() { return std::make_unique<WebBackend>(); }

    static constexpr bool ShowsPixels = true;
    std::vector<std::uint32_t> Shown(Backend&, WindowId window, int, int, int width, int height)
    {
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
        ReadCanvas(window, pixels.data(), width, height);
        return pixels;
    }
    static constexpr bool BlocksInput = true;
    bool TakesInput(Backend&, WindowId) { return NoBoxOpen() != 0; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Web, BackendConformance, WebConformanceDesktop, DesktopName);

} // namespace
} // namespace kv::test
