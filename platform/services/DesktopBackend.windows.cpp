// Windows: the Win32 backend, built into the program; there is always a desktop to show on.
#include "platform/services/DesktopBackend.h"

#include "platform/backend/win32/Win32Backend.h"

#include <exception>

namespace kv {

BackendChoice DesktopBackendChoice()
{
    return BackendChoice::Win32;
}

bool DesktopAvailable()
{
    return true;
}

std::unique_ptr<Backend> CreateDesktopBackend(std::string& error)
{
    try {
        return std::make_unique<Win32Backend>();
    } catch (const std::exception& failure) {
        error = failure.what();
        return nullptr;
    }
}

} // namespace kv
