// The local wall-clock time: the system's clock, or the KELVANE_CLOCK time of today.
#include "platform/runtime/LocalTime.h"

#include "platform/runtime/LocalClock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

namespace kv {

namespace {

struct ClockSetting {
    int hour;
    int minute;
};

int TwoDigits(std::string_view text)
{
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

std::optional<ClockSetting> ParseClock(std::string_view text)
{
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    const int hour = TwoDigits(text.substr(0, 2));
    const int minute = TwoDigits(text.substr(3, 2));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return ClockSetting {hour, minute};
}

// KELVANE_CLOCK when it is set and well formed; a malformed value is reported once.
std::optional<ClockSetting> ClockOverride()
{
    const char* value = std::getenv("KELVANE_CLOCK");
    if (!value || !*value)
        return std::nullopt;
    auto setting = ParseClock(value);
    static std::string reported; // the last value reported, so a run prints its message once
    if (!setting && reported != value) {
        reported = value;
        std::fprintf(stderr,
            "kelvane: KELVANE_CLOCK='%s' is not HH:MM (00:00 to 23:59); using the real clock\n", value);
    }
    return setting;
}

} // namespace

std::string FormatLocalTime(const char* pattern)
{
    std::tm local = LocalClockNow();
    if (const auto setting = ClockOverride()) {
        local.tm_hour = setting->hour;
        local.tm_min = setting->minute;
        local.tm_sec = 0;
    }
    // strftime reports 0 both for a result that does not fit and for an empty result, so grow
    // the buffer a few times before taking 0 for empty.
    for (std::size_t size = 64; size <= 64 * 1024; size *= 4) {
        std::string text(size, '\0');
        const std::size_t length = std::strftime(text.data(), text.size(), pattern, &local);
        if (length > 0) {
            text.resize(length);
            return text;
        }
    }
    return {};
}

} // namespace kv
