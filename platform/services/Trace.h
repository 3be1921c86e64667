// The run's trace: one JSON object per line, each with `t` (the backend's ms) and `event`.
// Written above the backend seam, so every backend traces the same run the same way.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kv {

class Backend;

struct TraceField {
    std::string_view name;
    std::variant<long long, std::string_view, bool> value;
    TraceField(std::string_view n, long long v)
        : name(n)
        , value(v)
    {
    }
    TraceField(std::string_view n, int v)
        : name(n)
        , value((long long)v)
    {
    }
    TraceField(std::string_view n, std::string_view v)
        : name(n)
        , value(v)
    {
    }
    TraceField(std::string_view n, const std::string& v)
        : name(n)
        , value(std::string_view(v))
    {
    }
    TraceField(std::string_view n, const char* v)
        : name(n)
        , value(std::string_view(v))
    {
    }
    TraceField(std::string_view n, bool v)
        : name(n)
        , value(v)
    {
    }
};

// Opens the trace file named by KELVANE_TRACE (nothing when unset) and stamps events with the
// backend's clock.
void OpenTrace(Backend& backend);
void CloseTrace();
void TraceEvent(std::string_view event, std::initializer_list<TraceField> fields = {});

// JSON string escaping for the trace (bytes that are not valid UTF-8 become \uFFFD).
std::string JsonQuote(std::string_view text);

} // namespace kv
