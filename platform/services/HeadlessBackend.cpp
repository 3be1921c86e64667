/*
 * Puts a scripted user in front of a virtual desktop and leaves all the running to
 * ScriptedBackend; without given options, the settings supply them.
 */
#include "platform/services/HeadlessBackend.h"

#include "platform/backend/headless/HeadlessDesktop.h"

#include <memory>
#include <utility>

namespace kv {

HeadlessOptions HeadlessOptions::FromEnvironment()
{
    HeadlessOptions options;
    options.screen = {ScreenWidthSetting(), ScreenHeightSetting()};
    options.answers = AnswersSetting();
    options.answerDelayMs = AnswerDelaySetting();
    options.closeAtMs = CloseAtSetting();
    return options;
}

HeadlessBackend::HeadlessBackend()
    : HeadlessBackend(HeadlessOptions::FromEnvironment())
{
}

// Only the answers are moved from, so the order in which the two arguments are evaluated does not
// matter.
HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : ScriptedBackend(std::make_unique<HeadlessDesktop>(options.screen),
        ScriptedUser(std::move(options.answers), options.answerDelayMs, options.closeAtMs))
{
}

} // namespace kv
