// Reads the KELVANE_* environment settings. Each malformed value is reported on standard error
// once, in English, and the setting's default is used.
#include "platform/services/Settings.h"

#include "platform/backend/Backend.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

namespace kv {

namespace {

constexpr int DefaultScreenWidth = 1024;
constexpr int DefaultScreenHeight = 768;
constexpr std::int64_t DefaultAnswerDelayMs = 500;
// Bounds that keep window arithmetic far from overflow.
constexpr int MaxScreenSide = 1 << 16;

// An unset variable and one set to nothing both give an empty view, so callers treat them alike.
// The view points into the environment's own storage and is good only until the variable changes.
std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

void ReportOnce(const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    // The lock covers both the lookup and the printing, so two threads with the same message print
    // it once.
    const std::lock_guard lock(mutex);
    // The whole message is the key: the same bad value read again stays silent, while another bad
    // value of the same variable is reported.
    if (reported.insert(message).second)
        std::fprintf(stderr, "kelvane: %s\n", message.c_str());
}

// The fallback is only text for the message. The caller returns the actual default itself, so the
// two must be changed together.
void ReportMalformed(const char* name, std::string_view value, const char* expected, const char* fallback)
{
    ReportOnce(
        std::string(name) + "='" + std::string(value) + "' is not " + expected + "; using " + fallback);
}

// A whole decimal number without sign or blanks.
std::optional<std::int64_t> ParseCount(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars refuses blanks and a plus sign but takes a minus, hence the check of the first
    // character. It also stops quietly at the first non-digit, so "12ms" is refused only because
    // the end was not reached; a number too large for 64 bits comes back as an error.
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

ScreenSize ScreenSetting()
{
    const std::string_view value = Environment("KELVANE_SCREEN");
    if (value.empty())
        return {DefaultScreenWidth, DefaultScreenHeight};
    // Splits at the first lower-case x: "800x600x2" leaves "600x2" as the height, which ParseCount
    // refuses.
    const std::size_t cross = value.find('x');
    if (cross != std::string_view::npos) {
        const auto width = ParseCount(value.substr(0, cross));
        const auto height = ParseCount(value.substr(cross + 1));
        // The range is checked on the 64-bit values, before the casts to int could cut anything
        // off.
        if (width && height && *width >= 1 && *width <= MaxScreenSide && *height >= 1
            && *height <= MaxScreenSide)
            return {int(*width), int(*height)};
    }
    ReportMalformed("KELVANE_SCREEN", value, "WIDTHxHEIGHT (1 to 65536 each)", "1024x768");
    return {DefaultScreenWidth, DefaultScreenHeight};
}

std::optional<ScriptedAnswer::Kind> ParseAnswer(std::string_view word)
{
    struct Name {
        std::string_view word;
        ScriptedAnswer::Kind kind;
    };
    static constexpr Name names[] = {
        {"ok", ScriptedAnswer::Kind::Ok},
        {"yes", ScriptedAnswer::Kind::Yes},
        {"no", ScriptedAnswer::Kind::No},
        {"close", ScriptedAnswer::Kind::Close},
    };
    // The comparison is exact, so "OK" in capitals is no answer.
    for (const auto& name : names)
        if (name.word == word)
            return name.kind;
    return std::nullopt;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

BackendChoice BackendSetting()
{
    const std::string_view value = Environment("KELVANE_BACKEND");
    if (value.empty() || value == "auto")
        return BackendChoice::Auto;
    if (value == "headless")
        return BackendChoice::Headless;
    if (value == "qt")
        return BackendChoice::Qt;
    if (value == "win32")
        return BackendChoice::Win32;
    if (value == "web")
        return BackendChoice::Web;
    ReportMalformed("KELVANE_BACKEND", value, "auto, headless, qt, win32 or web", "auto");
    return BackendChoice::Auto;
}

int ScreenWidthSetting()
{
    // Width and height each read the whole setting, so one bad half loses both: "800xabc" gives
    // 1024 and 768, never 800 and 768. ReportOnce keeps the second reading from repeating the
    // message.
    return ScreenSetting().width;
}

int ScreenHeightSetting()
{
    return ScreenSetting().height;
}

std::vector<ScriptedAnswer> AnswersSetting()
{
    const std::string_view value = Environment("KELVANE_ANSWERS");
    std::vector<ScriptedAnswer> answers;
    if (TrimBlanks(value).empty())
        return answers;
    std::string_view rest = value;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // Without a further comma, substr takes all that is left. For "yes, no" the first round
        // gives yes, the second trims " no" to no and then returns. An empty entry is no answer,
        // so a trailing comma as in "ok," drops the whole list.
        const auto kind = ParseAnswer(TrimBlanks(rest.substr(0, comma)));
        if (!kind) {
            // One misspelt answer would shift every later one onto the wrong box: drop them all.
            ReportMalformed("KELVANE_ANSWERS", value, "a comma-separated list of ok, yes, no, close",
                "each box's cancel button");
            return {};
        }
        answers.push_back({*kind});
        if (comma == std::string_view::npos)
            return answers;
        rest.remove_prefix(comma + 1);
    }
}

bool AnswersScripted()
{
    // Tests only that there is some text: a malformed list still counts as scripted, and its boxes
    // then all get the cancel button.
    return !Environment("KELVANE_ANSWERS").empty();
}

std::int64_t AnswerDelaySetting()
{
    const std::string_view value = Environment("KELVANE_ANSWER_DELAY_MS");
    if (value.empty())
        return DefaultAnswerDelayMs;
    // A day of virtual time is far more than any script needs and keeps deadlines from overflowing.
    constexpr std::int64_t maxDelayMs = 24LL * 60 * 60 * 1000;
    // ParseCount has already refused negative numbers, so only the upper bound is left to check.
    // Zero is valid and means no delay.
    if (const auto delay = ParseCount(value); delay && *delay <= maxDelayMs)
        return *delay;
    ReportMalformed(
        "KELVANE_ANSWER_DELAY_MS", value, "a whole number of milliseconds (0 to 86400000)", "500");
    return DefaultAnswerDelayMs;
}

// Zero is a valid time, so "no close click" has to be an empty optional and not 0.
std::optional<std::int64_t> CloseAtSetting()
{
    const std::string_view value = Environment("KELVANE_CLOSE_AT_MS");
    if (value.empty())
        return std::nullopt;
    constexpr std::int64_t maxMs = 24LL * 60 * 60 * 1000;
    if (const auto at = ParseCount(value); at && *at <= maxMs)
        return *at;
    ReportMalformed("KELVANE_CLOSE_AT_MS", value, "a whole number of milliseconds (0 to 86400000)", "none");
    return std::nullopt;
}

std::optional<std::string> HandOverSetting()
{
    const std::string_view value = Environment("KELVANE_HAND_OVER");
    if (value.empty())
        return std::nullopt;
    // Copied, so the caller's string does not depend on the environment's storage.
    return std::string(value);
}

} // namespace kv
