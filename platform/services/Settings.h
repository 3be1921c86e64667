// The KELVANE_* environment settings, read above the backends. An unknown or malformed value is
// reported on standard error and the default is used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum class BackendChoice { Auto, Headless, Qt, Win32, Web };

struct ScriptedAnswer {
    enum class Kind { Ok, Yes, No, Close };
    Kind kind;
};

BackendChoice BackendSetting(); // KELVANE_BACKEND
int ScreenWidthSetting(); // KELVANE_SCREEN, default 1024x768
int ScreenHeightSetting();
std::vector<ScriptedAnswer> AnswersSetting(); // KELVANE_ANSWERS; empty: each box's cancel button
// Whether KELVANE_ANSWERS is set: a desktop run then has the scripted user too.
bool AnswersScripted();
std::int64_t AnswerDelaySetting(); // KELVANE_ANSWER_DELAY_MS, default 500
// KELVANE_CLOSE_AT_MS: the (virtual) time at which the user clicks the shown window's close box.
std::optional<std::int64_t> CloseAtSetting();
// KELVANE_HAND_OVER: the channel on which runs hand their pictures to a running one, for runs
// that otherwise stand alone (scripted and headless); unset: none.
std::optional<std::string> HandOverSetting();

} // namespace kv
