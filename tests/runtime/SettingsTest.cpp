// The KELVANE_* environment settings: values, defaults, and the one message for a malformed value.
#include "platform/services/Settings.h"

#include "platform/services/DesktopBackend.h"
#include "support/Platform.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::OnWeb;
using kv::test::OnWindows;
using kv::test::ScopedEnvironment;
using Kind = ScriptedAnswer::Kind;

namespace {

// Puts values into the KELVANE_* environment variables, calls the setting readers and compares
// what they return. The readers take no arguments, so the environment is the state shared between
// a test and the code: it has to be in place before the first read. Kinds strips parsed answers
// down to their kinds, in order, so one expectation can compare a list. The malformed cases also
// capture standard error, because they check the message as well as the fallback.
std::vector<Kind> Kinds(const std::vector<ScriptedAnswer>& answers)
{
    std::vector<Kind> kinds;
    for (const auto& answer : answers)
        kinds.push_back(answer.kind);
    return kinds;
}

} // namespace

TEST(Settings, DefaultsWhenUnset)
{
    ScopedEnvironment environment;
    // A variable exported in the shell that runs the tests would otherwise reach the readers and
    // hide the defaults.
    for (const char* name :
        {"KELVANE_BACKEND", "KELVANE_SCREEN", "KELVANE_ANSWERS", "KELVANE_ANSWER_DELAY_MS"})
        environment.Unset(name);
    EXPECT_EQ(BackendSetting(), BackendChoice::Auto);
    EXPECT_EQ(ScreenWidthSetting(), 1024);
    EXPECT_EQ(ScreenHeightSetting(), 768);
    EXPECT_TRUE(AnswersSetting().empty());
    EXPECT_EQ(AnswerDelaySetting(), 500);
}

TEST(Settings, ReadsWellFormedValues)
{
    ScopedEnvironment environment;
    environment.Set("KELVANE_BACKEND", "headless").Set("KELVANE_SCREEN", "1920x1080");
    // Blanks on either side of a comma are accepted, so this list gives four answers. A delay of
    // "0" is a value in its own right and must not fall back to the default of 500.
    environment.Set("KELVANE_ANSWERS", "ok, yes,no ,close").Set("KELVANE_ANSWER_DELAY_MS", "0");
    EXPECT_EQ(BackendSetting(), BackendChoice::Headless);
    EXPECT_EQ(ScreenWidthSetting(), 1920);
    EXPECT_EQ(ScreenHeightSetting(), 1080);
    EXPECT_EQ(Kinds(AnswersSetting()), (std::vector {Kind::Ok, Kind::Yes, Kind::No, Kind::Close}));
    EXPECT_EQ(AnswerDelaySetting(), 0);
    // The second and third reads happen in the same process, so a reader that kept its first
    // result would fail here.
    environment.Set("KELVANE_BACKEND", "qt");
    EXPECT_EQ(BackendSetting(), BackendChoice::Qt);
    environment.Set("KELVANE_BACKEND", "win32");
    EXPECT_EQ(BackendSetting(), BackendChoice::Win32);
}

TEST(Settings, MalformedValueIsReportedOnceAndTheDefaultUsed)
{
    if (OnWeb)
        GTEST_SKIP() << "gtest cannot capture standard error under node (its redirection closes node's own)";
    // "0x600" has a zero width, and "99999999999x600" a width too large for a 32-bit int. One bad
    // entry rejects a whole answer list: "yes,maybe" must give no answers, not a single Yes.
    const struct {
        const char* variable;
        const char* value;
    } cases[] = {
        {"KELVANE_SCREEN", "abc"},
        {"KELVANE_SCREEN", "800"},
        {"KELVANE_SCREEN", "800x"},
        {"KELVANE_SCREEN", "0x600"},
        {"KELVANE_SCREEN", "-800x600"},
        {"KELVANE_SCREEN", "800x600x2"},
        {"KELVANE_SCREEN", "99999999999x600"},
        {"KELVANE_BACKEND", "gtk"},
        {"KELVANE_ANSWERS", "yes,maybe"},
        {"KELVANE_ANSWERS", "yes,,no"},
        {"KELVANE_ANSWER_DELAY_MS", "-1"},
        {"KELVANE_ANSWER_DELAY_MS", "fast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        ScopedEnvironment environment;
        for (const char* name :
            {"KELVANE_BACKEND", "KELVANE_SCREEN", "KELVANE_ANSWERS", "KELVANE_ANSWER_DELAY_MS"})
            environment.Unset(name);
        // Set after the clearing, so only this variable differs from the defaults and readAll can
        // expect the same values for each row.
        environment.Set(c.variable, c.value);
        const auto readAll = [] {
            EXPECT_EQ(BackendSetting(), BackendChoice::Auto);
            EXPECT_EQ(ScreenWidthSetting(), 1024);
            EXPECT_EQ(ScreenHeightSetting(), 768);
            EXPECT_TRUE(AnswersSetting().empty());
            EXPECT_EQ(AnswerDelaySetting(), 500);
        };
        testing::internal::CaptureStderr();
        readAll();
        // The second pass must add no message. Width and height are separate reads too, so a bad
        // KELVANE_SCREEN is read four times in all.
        readAll();
        const std::string messages = testing::internal::GetCapturedStderr();
        const std::string quoted = std::string(c.variable) + "='" + c.value + "'";
        const auto first = messages.find(quoted);
        EXPECT_NE(first, std::string::npos) << messages;
        // Searching from one past the first match finds a repeat. With no match at all, first + 1
        // wraps to 0 and this search also finds nothing, so only the expectation above fails.
        EXPECT_EQ(messages.find(quoted, first + 1), std::string::npos) << messages;
    }
}

TEST(Settings, DisplayAvailableWhenEitherDisplayIsSet)
{
    if (OnWindows)
        GTEST_SKIP() << "a Windows program always has its desktop";
    if (OnWeb)
        GTEST_SKIP() << "the WebAssembly program has no desktop backend yet";
    // An empty variable counts as no display; either one with a value is enough.
    const struct {
        const char* display;
        const char* wayland;
        bool available;
    } cases[] = {
        {"", "", false},
        {":0", "", true},
        {"", "wayland-0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.display) + "|" + c.wayland);
        ScopedEnvironment environment;
        environment.Set("DISPLAY", c.display).Set("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(DesktopAvailable(), c.available);
    }
    ScopedEnvironment environment;
    // Unset is checked apart from the table, whose rows can only set a variable to a string, even
    // if an empty one.
    environment.Unset("DISPLAY").Unset("WAYLAND_DISPLAY");
    EXPECT_FALSE(DesktopAvailable());
}
