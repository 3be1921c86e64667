// The system's local wall-clock time, broken down, in the system's own time zone.
#pragma once

#include <ctime>

namespace kv {

std::tm LocalClockNow();

} // namespace kv
