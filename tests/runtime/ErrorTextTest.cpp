// The full-stop rule of the error box's text.
#include "platform/runtime/ErrorText.h"

#include <gtest/gtest.h>

TEST(ErrorBoxText, AppendsAFullStopUnlessTheLastByteIsAtMostADot)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"ファイル cat.jpg は開けません", "ファイル cat.jpg は開けません."},
        {"JPEG エラー #42", "JPEG エラー #42."}, {"Caption", "Caption."}, {"(x)", "(x)"}, {"done.", "done."},
        {"", ""}, {"end ", "end "}, {"line\n", "line\n"}, {"bang!", "bang!"},
        {"slash/", "slash/."}, // 0x2F is the first byte above the dot
        {"\x82\xF1", "\x82\xF1."}, // ん in code page 932: the lead byte decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(kv::ErrorBoxText(c.message), c.shown);
    }
}
