// WebAssembly: the local time as JavaScript's Date has it, in the browser's (or under node, the
// process's TZ) time zone.
#include "platform/runtime/LocalClock.h"

#include <emscripten.h>

namespace kv {

namespace {

// Fills seven ints: year, month (0-11), day, hours, minutes, seconds, weekday (0 = Sunday).
// clang-format off
EM_JS(void, KelvaneLocalDate, (int* fields), {
    var now = new Date();
    var values = [
        now.getFullYear(), now.getMonth(), now.getDate(), now.getHours(), now.getMinutes(), now.getSeconds(),
        now.getDay()
    ];
    for (var i = 0; i < values.length; ++i)
        HEAP32[(fields >> 2) + i] = values[i];
});
// clang-format on

int DayOfYear(int year, int month, int day)
{
    static constexpr int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return before[month] + day - 1 + (leap && month > 1 ? 1 : 0);
}

} // namespace

std::tm LocalClockNow()
{
    int fields[7] = {};
    KelvaneLocalDate(fields);
    std::tm local {};
    local.tm_year = fields[0] - 1900;
    local.tm_mon = fields[1];
    local.tm_mday = fields[2];
    local.tm_hour = fields[3];
    local.tm_min = fields[4];
    local.tm_sec = fields[5];
    local.tm_wday = fields[6];
    local.tm_yday = DayOfYear(fields[0], fields[1], fields[2]);
    local.tm_isdst = -1;
    return local;
}

} // namespace kv
