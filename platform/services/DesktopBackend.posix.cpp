// The Qt desktop backend, loaded from its module (dlopen) only when it is chosen.
#include "platform/services/DesktopBackend.h"

#include "platform/backend/Backend.h"
#include "platform/backend/QtBackendEntry.h"
#include "platform/runtime/CommandLine.h"

#include <cstdlib>
#include <dlfcn.h>

namespace kv {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

BackendChoice DesktopBackendChoice()
{
    return BackendChoice::Qt;
}

bool DesktopAvailable()
{
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

// The module beside the program (build tree) or in the installed module folder, found from the
// program's own place so that a moved installation still finds it.
std::unique_ptr<Backend> CreateDesktopBackend(std::string& error)
{
    const std::string programFolder = FolderOf(RunningProgramFile());
    const std::string candidates[] = {
        programFolder + "/" + QtBackendModuleName, programFolder + "/../lib/kelvane/" + QtBackendModuleName};
    void* module = nullptr;
    for (const auto& candidate : candidates) {
        module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module)
            break;
        error = dlerror();
    }
    if (!module)
        return nullptr;
    auto entry = reinterpret_cast<QtBackendEntry>(dlsym(module, QtBackendEntryName));
    if (!entry) {
        error = "the desktop backend module has no entry point";
        return nullptr;
    }
    // The module stays loaded for the life of the process: Qt does not survive being unloaded.
    return std::unique_ptr<Backend>(entry(&error));
}

} // namespace kv
