// The scripted user that both backends share: which button each answer presses, and which
// window's close box it clicks when the program waits for nothing.
#include "platform/backend/ScriptedUser.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

BoxRequest Confirmation()
{
    return {BoxKind::Confirm, "確認", "?", BoxIcon::Question, {{"はい(&Y)", 6}, {"いいえ(&N)", 7}}, 0, 1};
}

// Three buttons, none of them yes or no, with Enter and Esc on the outer ones.
BoxRequest Choice()
{
    return {BoxKind::Message, "?", "?", BoxIcon::None, {{"A", 1}, {"B", 3}, {"C", 2}}, 2, 0};
}

} // namespace

TEST(ScriptedUser, EachAnswerPressesItsButtonInTurnThenTheCancelButton)
{
    using Answer = ScriptedAnswer::Kind;
    ScriptedUser user(
        {{Answer::Ok}, {Answer::Yes}, {Answer::No}, {Answer::Yes}, {Answer::No}, {Answer::Close}}, 0);
    const struct {
        const char* rule;
        BoxRequest box;
        std::optional<std::size_t> button;
        int result;
    } cases[] = {
        {"ok: the default button", Choice(), 2, 2},
        {"yes: the button with result 6", Confirmation(), 0, 6},
        {"no: the button with result 7", Confirmation(), 1, 7},
        {"yes without a yes button: the default button", Choice(), 2, 2},
        {"no without a no button: the cancel button", Choice(), 0, 1},
        {"close: the close box", Choice(), std::nullopt, BoxClosedResult},
        {"the script has run out: the cancel button", Confirmation(), 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const ScriptedPress press = user.PressOn(c.box);
        EXPECT_EQ(press.button, c.button);
        EXPECT_EQ(press.Result(c.box), c.result);
    }
}

TEST(ScriptedUser, ClosesTheNewestShownWindowElseTheNewest)
{
    EXPECT_EQ(ScriptedUser::WindowLeftStanding({{1, true}, {2, true}, {3, false}}), 2);
    EXPECT_EQ(ScriptedUser::WindowLeftStanding({{1, false}, {4, false}}), 4);
    EXPECT_EQ(ScriptedUser::WindowLeftStanding({}), std::nullopt);
}
