// Windows: no desktop backend is built in yet, so every run is headless.
#include "platform/backend/DesktopBackend.h"

#include "platform/backend/Backend.h"

namespace kv {

BackendChoice DesktopBackendChoice()
{
    return BackendChoice::Win32;
}

bool DesktopAvailable()
{
    return false;
}

std::unique_ptr<Backend> CreateDesktopBackend(std::string& error)
{
    error = "this build has no Windows desktop backend";
    return nullptr;
}

} // namespace kv
