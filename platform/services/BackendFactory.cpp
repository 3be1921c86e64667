// Backend selection: headless when asked for or when there is no desktop, else the system's
// desktop backend, falling back to headless (with a word on standard error) when `auto` finds it
// cannot start.
#include "platform/services/BackendFactory.h"

#include "platform/runtime/Exception.h"
#include "platform/services/DesktopBackend.h"
#include "platform/services/HeadlessBackend.h"
#include "platform/services/ScriptedBackend.h"
#include "platform/services/Settings.h"

#include <cstdio>
#include <string>
#include <utility>

namespace kv {

std::unique_ptr<Backend> CreateBackend()
{
    const BackendChoice choice = BackendSetting();
    if (choice == BackendChoice::Headless || (choice == BackendChoice::Auto && !DesktopAvailable()))
        return std::make_unique<HeadlessBackend>();

    std::string error = "no display";
    if (choice != BackendChoice::Auto && choice != DesktopBackendChoice())
        error = "not available on this system";
    else if (DesktopAvailable())
        if (auto backend = CreateDesktopBackend(error))
            return WithScriptedUserFromSettings(std::move(backend));
    if (choice != BackendChoice::Auto) {
        std::fprintf(stderr, "kelvane: the desktop backend cannot start: %s\n", error.c_str());
        throw Exception("", "desktop backend unavailable");
    }
    std::fprintf(stderr, "kelvane: the desktop backend cannot start (%s); running headless\n", error.c_str());
    return std::make_unique<HeadlessBackend>();
}

std::unique_ptr<Backend> WithScriptedUserFromSettings(std::unique_ptr<Backend> desktop)
{
    if (!desktop || !AnswersScripted())
        return desktop;
    return std::make_unique<ScriptedBackend>(
        std::move(desktop), ScriptedUser(AnswersSetting(), AnswerDelaySetting(), CloseAtSetting()));
}

} // namespace kv
