// The local time from the C library: TZ or the system's zone (tzset, time, localtime_r).
#include "platform/runtime/LocalClock.h"

namespace kv {

std::tm LocalClockNow()
{
    ::tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return local;
}

} // namespace kv
