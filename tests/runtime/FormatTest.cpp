// FormatText patterns from the texts table, and the system-error text.
#include "platform/runtime/Format.h"

#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

using namespace kv;

// Arguments fill the placeholders from left to right, and texts and numbers can be mixed in one
// list.
TEST(FormatText, FillsPlaceholdersInTurn)
{
    EXPECT_EQ(
        FormatText(Texts::FileCannotOpen, {"C:\\pics\\cat.jpg"}), "ファイル C:\\pics\\cat.jpg は開けません");
    EXPECT_EQ(FormatText(Texts::JpegError, {42}), "JPEG エラー #42");
    // One message text can be an argument of another: the NoTimers text fills the last place.
    EXPECT_EQ(FormatText(Texts::ReadingError, {"Timer1", ".", "OnTimer", Texts::NoTimers}),
        "Timer1.OnTimer の読み込み中のエラー : タイマーを取得できません");
    EXPECT_EQ(FormatText("%d x %d", {587, 571}), "587 x 571");
}

TEST(FormatText, OddPatterns)
{
    // "%%" gives one percent sign and uses up no argument.
    EXPECT_EQ(FormatText("100%% %s", {"done"}), "100% done");
    EXPECT_EQ(FormatText("a %s b %s c", {"1"}), "a 1 b  c"); // missing arguments are empty
    // Arguments left over are ignored.
    EXPECT_EQ(FormatText("%s", {"1", "2"}), "1");
    // An unknown placeholder and a lone percent sign at the end stay as written.
    EXPECT_EQ(FormatText("%x and 5%", {}), "%x and 5%");
    EXPECT_EQ(FormatText("%s", {"%s%d"}), "%s%d"); // an argument is not a pattern
}

// The code is written in decimal on the first line; the description follows the line break.
TEST(SystemErrorText, CodeAndDescriptionOnTheirOwnLines)
{
    EXPECT_EQ(SystemErrorText(8),
        "システムエラー。コード：8.\nこのコマンドを実行するのに十分な記憶域がありません。");
    EXPECT_EQ(SystemErrorText(87), "システムエラー。コード：87.\nパラメーターが間違っています。");
}
