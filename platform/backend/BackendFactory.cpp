// Backend selection, and loading the desktop backend's module only when it is chosen.
#include "platform/backend/BackendFactory.h"

#include "platform/backend/QtBackendEntry.h"
#include "platform/backend/Settings.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Exception.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

namespace kv {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The module beside the program (build tree) or in the installed module folder, found from the
// program's own place so that a moved installation still finds it.
std::unique_ptr<Backend> LoadQtBackend(std::string& error)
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

} // namespace

std::unique_ptr<Backend> CreateBackend()
{
    const BackendChoice choice = BackendSetting();
    if (choice == BackendChoice::Headless || (choice == BackendChoice::Auto && !DisplayAvailable()))
        return std::make_unique<HeadlessBackend>();

    std::string error = "no display";
    if (DisplayAvailable())
        if (auto backend = LoadQtBackend(error))
            return backend;
    if (choice == BackendChoice::Qt) {
        std::fprintf(stderr, "kelvane: the desktop backend cannot start: %s\n", error.c_str());
        throw Exception("", "desktop backend unavailable");
    }
    std::fprintf(stderr, "kelvane: the desktop backend cannot start (%s); running headless\n", error.c_str());
    return std::make_unique<HeadlessBackend>();
}

} // namespace kv
