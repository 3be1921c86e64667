// StrToInt, IntToStr and AnsiCompareText.
#include "platform/runtime/SysUtils.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv;

TEST(StrToInt, ReadsDecimalNumbers)
{
    // A leading zero doesn't make the number octal, a plus sign is allowed, and both ends of the
    // int range can be read.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"07", 7},
        {"0", 0},
        {"-12", -12},
        {"+5", 5},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
}

// The whole text must be a number: spaces, a sign alone, a second sign, hexadecimal and fractions
// are refused. The last three are well formed but out of range, the first two of them by just one,
// and they raise the same error.
TEST(StrToInt, RaisesTheConversionErrorOnBadInput)
{
    const char* cases[] = {"", " 1", "1 ", "abc", "1a", "-", "+-1", "--1", "0x10", "1.5", "2147483648",
        "-2147483649", "99999999999999999999999"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            (void)StrToInt(text);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            // The message quotes the input as it was given, so for an empty text it begins with
            // two quotes side by side.
            EXPECT_EQ(error.Message(), "'" + std::string(text) + "' は有効な整数値ではありません");
        }
    }
}

TEST(IntToStr, WritesDecimal)
{
    EXPECT_EQ(IntToStr(587), "587");
    EXPECT_EQ(IntToStr(-5), "-5");
    // The smallest 64-bit value has no positive counterpart, so it can't be written by negating it
    // first.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// Only the sign of the result matters. Equality needs the same length too, so a missing or extra
// space makes the texts differ.
TEST(AnsiCompareText, IgnoresLetterCaseOnly)
{
    EXPECT_EQ(AnsiCompareText(".jpg ", ".JPG "), 0);
    EXPECT_EQ(AnsiCompareText(".JpEg ", ".jpeg "), 0);
    EXPECT_NE(AnsiCompareText(".jpg  ", ".JPG "), 0); // the trailing space counts
    EXPECT_NE(AnsiCompareText(".jpg", ".JPG "), 0);
    EXPECT_NE(AnsiCompareText(".png ", ".JPG "), 0);
    // By plain byte values "a" (0x61) would come after "B" (0x42); the order is right only once
    // letter case is removed.
    EXPECT_LT(AnsiCompareText("a", "B"), 0);
    EXPECT_GT(AnsiCompareText("b", "A"), 0);
    // When one text is the beginning of the other, the shorter comes first.
    EXPECT_LT(AnsiCompareText("ab", "ABC"), 0);
    EXPECT_GT(AnsiCompareText("\xE0", "a"), 0); // high bytes compare unsigned
    EXPECT_EQ(AnsiCompareText("表.JPG", "表.jpg"), 0);
}
