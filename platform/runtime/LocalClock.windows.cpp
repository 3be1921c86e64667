// The local time from Windows itself: the C runtime reads TZ only in the "JST-9" form and takes
// a zone name such as "Asia/Tokyo" for UTC, while GetLocalTime always follows the system's zone.
#include "platform/runtime/LocalClock.h"

#include "platform/runtime/Win32Api.h"

namespace kv {

std::tm LocalClockNow()
{
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    std::tm local {};
    local.tm_year = now.wYear - 1900;
    local.tm_mon = now.wMonth - 1;
    local.tm_mday = now.wDay;
    local.tm_hour = now.wHour;
    local.tm_min = now.wMinute;
    local.tm_sec = now.wSecond;
    local.tm_wday = now.wDayOfWeek;
    local.tm_isdst = -1;
    // The day of the year, which strftime's %j and %U need.
    static constexpr int daysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (now.wYear % 4 == 0 && now.wYear % 100 != 0) || now.wYear % 400 == 0;
    local.tm_yday = daysBeforeMonth[local.tm_mon] + now.wDay - 1 + (leap && local.tm_mon > 1 ? 1 : 0);
    return local;
}

} // namespace kv
