// WebAssembly: the page's desktop (backend/web/) when the program runs in a page that gave it
// one; under node, where there is none, the program runs headless.
#include "platform/services/DesktopBackend.h"

#include "platform/backend/web/WebBackend.h"

namespace kv {

BackendChoice DesktopBackendChoice()
{
    return BackendChoice::Web;
}

bool DesktopAvailable()
{
    return WebBackend::Available();
}

std::unique_ptr<Backend> CreateDesktopBackend(std::string&)
{
    return std::make_unique<WebBackend>();
}

} // namespace kv
