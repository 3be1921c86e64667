// KELVANE_CLOCK in place of the real local time.
#include "platform/runtime/LocalTime.h"

#include "support/Platform.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using kv::FormatLocalTime;
using kv::test::ScopedEnvironment;

// With the clock set, the time is exactly that minute with zero seconds, so the results don't
// depend on when the test runs.
TEST(LocalTime, ClockSettingGivesHourAndMinute)
{
    const char* cases[] = {"10:15", "00:00", "23:59", "09:05"};
    for (const char* clock : cases) {
        SCOPED_TRACE(clock);
        ScopedEnvironment environment;
        environment.Set("KELVANE_CLOCK", clock);
        EXPECT_EQ(FormatLocalTime("%H:%M"), clock);
        EXPECT_EQ(FormatLocalTime("%S"), "00");
    }
}

// The form is strict: two digits, a colon, two digits, within 00:00 to 23:59. Thus "9:05" is
// refused although "09:05" is accepted.
TEST(LocalTime, MalformedClockIsReportedOnceAndTheRealClockUsed)
{
    if (kv::test::OnWeb)
        GTEST_SKIP() << "gtest cannot capture standard error under node (its redirection closes node's own)";
    const char* cases[] = {"24:00", "10:60", "1015", "9:05", "aa:bb", "10:15:00", "-1:30"};
    for (const char* clock : cases) {
        SCOPED_TRACE(clock);
        ScopedEnvironment environment;
        environment.Set("KELVANE_CLOCK", clock);
        testing::internal::CaptureStderr();
        // Asked twice while standard error is captured, because the second call must not repeat
        // the message.
        const std::string minute = FormatLocalTime("%M");
        (void)FormatLocalTime("%M");
        const std::string messages = testing::internal::GetCapturedStderr();
        // The real minute can't be known here, only that it has two digits.
        EXPECT_EQ(minute.size(), 2u);
        const std::string quoted = std::string("KELVANE_CLOCK='") + clock + "'";
        const auto first = messages.find(quoted);
        EXPECT_NE(first, std::string::npos) << messages;
        // Searching on from just behind the first hit shows a repeat. Each malformed value in the
        // list still needs a message of its own.
        EXPECT_EQ(messages.find(quoted, first + 1), std::string::npos) << messages;
    }
}

TEST(LocalTime, LongAndEmptyPatterns)
{
    ScopedEnvironment environment;
    environment.Set("KELVANE_CLOCK", "10:15");
    EXPECT_EQ(FormatLocalTime(""), "");
    std::string pattern;
    // Each "%M" becomes two characters, so 200 of them must give 400: a long result may not be cut
    // short or lost.
    for (int i = 0; i < 200; ++i)
        pattern += "%M";
    EXPECT_EQ(FormatLocalTime(pattern.c_str()).size(), 400u);
}
