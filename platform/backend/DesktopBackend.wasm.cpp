// WebAssembly: no desktop backend yet. The program runs on the headless backend (under node, and
// in the page until the page's own backend comes); asking for qt or win32 says it is not
// available on this system.
#include "platform/backend/DesktopBackend.h"

#include "platform/backend/Backend.h"

namespace kv {

BackendChoice DesktopBackendChoice()
{
    return BackendChoice::Headless;
}

bool DesktopAvailable()
{
    return false;
}

std::unique_ptr<Backend> CreateDesktopBackend(std::string& error)
{
    error = "no desktop backend in the WebAssembly program";
    return nullptr;
}

} // namespace kv
