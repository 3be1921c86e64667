// The local wall-clock time as the program reads it. KELVANE_CLOCK ("HH:MM") replaces the real
// clock, so tests and scripted runs can choose the minute.
#pragma once

#include <string>

namespace kv {

// Formats the current local time with strftime's pattern (the system's zone, strftime),
// or the KELVANE_CLOCK time of today when that is set. A malformed KELVANE_CLOCK is reported on
// standard error once and the real clock is used.
std::string FormatLocalTime(const char* pattern);

} // namespace kv
