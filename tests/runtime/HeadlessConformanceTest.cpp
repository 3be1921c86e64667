// The backend scenarios on the headless desktop. It supports: its virtual clock, windows and
// boxes as numbers, the user's two acts; it shows no pixels and blocks no input (nobody is in
// front of it but the scripted user).
#include "conformance/BackendConformance.h"

#include "platform/backend/headless/HeadlessDesktop.h"

namespace kv::test {
namespace {

struct HeadlessConformanceDesktop {
    static bool Available() { return true; }
    static const char* Unavailable() { return ""; }
    std::unique_ptr<Backend> StartDesktop()
    {
        return std::make_unique<HeadlessDesktop>(ScreenSize {1024, 768});
    }

    static constexpr bool ShowsPixels = false;
    std::vector<std::uint32_t> Shown(Backend&, WindowId, int, int, int, int) { return {}; }
    static constexpr bool BlocksInput = false;
    bool TakesInput(Backend&, WindowId) { return true; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Headless, BackendConformance, HeadlessConformanceDesktop, DesktopName);

} // namespace
} // namespace kv::test
