/*
 * Keeps one process-wide pointer, not owned, to the run's services and forwards each notification
 * or pause through it; while it is null, as it is at the start, the calls do nothing.
 */
#include "platform/runtime/RunServices.h"

namespace kv {

namespace {
RunServices*& Services()
{
    static RunServices* services = nullptr;
    return services;
}
} // namespace

void HandDownRunServices(RunServices* services)
{
    Services() = services;
}

void NotifyFileWritten(const std::string& path, std::uintmax_t bytes)
{
    if (RunServices* services = Services())
        services->FileWritten(path, bytes);
}

void NotifyFontOpened(const std::string& path)
{
    if (RunServices* services = Services())
        services->FontOpened(path);
}

void PauseInLongWork()
{
    if (RunServices* services = Services())
        services->PauseInLongWork();
}

} // namespace kv
