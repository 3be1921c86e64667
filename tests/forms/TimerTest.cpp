// TTimer in the message loop: when its system timer runs and restarts, ticks only with a handler
// bound, a timer disabled by its own handler, missed periods, and a timer that goes with its form.
#include "platform/forms/TApplication.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TTimer.h"
#include "support/HeadlessSession.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kv::test::HeadlessSession;

TEST(Timer, DisabledInsideItsHandlerNeverTicksAgain)
{
    HeadlessSession session;
    TForm form(nullptr);
    int ticks = 0;
    int otherTicks = 0;
    auto& timer = CreateComponent<TTimer>(form);
    timer.SetInterval(20);
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        timer.SetEnabled(false);
    };
    auto& other = CreateComponent<TTimer>(form);
    other.SetInterval(20);
    other.OnTimer = [&](TObject*) { ++otherTicks; };
    Application->ProcessMessagesUntil([&] { return otherTicks >= 10; });

    EXPECT_EQ(ticks, 1);
}

// A timer of 100 ms bound at 0; at 50 a change is made to it. Its ticks show whether the change
// restarted the period, stopped it, or left it alone.
TEST(Timer, RunsWhileEnabledWithAnIntervalTicksWhileAHandlerIsBoundAndRestartsOnEveryChange)
{
    using Change = std::function<void(TTimer&, const TNotifyEvent& record)>;
    const struct {
        const char* rule;
        Change setUp;
        Change change;
        std::vector<std::int64_t> ticks; // the first two, or none
    } cases[] = {
        {"a new interval restarts the period", {}, [](TTimer& t, auto&) { t.SetInterval(30); }, {80, 110}},
        {"setting the same interval is no change", {}, [](TTimer& t, auto&) { t.SetInterval(100); },
            {100, 200}},
        {"disabling and enabling restarts", {},
            [](TTimer& t, auto&) {
                t.SetEnabled(false);
                t.SetEnabled(true);
            },
            {150, 250}},
        {"binding a handler is no change to the period", {},
            [](TTimer& t, auto& record) { t.OnTimer = record; }, {100, 200}},
        {"interval 0 stops it", {}, [](TTimer& t, auto&) { t.SetInterval(0); }, {}},
        {"disabling stops it", {}, [](TTimer& t, auto&) { t.SetEnabled(false); }, {}},
        {"unbinding the handler stops it", {}, [](TTimer& t, auto&) { t.OnTimer = nullptr; }, {}},
        {"without a handler no tick; one bound later gets the running period's ticks",
            [](TTimer& t, auto&) { t.OnTimer = nullptr; },
            [](TTimer& t, auto& record) { t.OnTimer = record; }, {100, 200}},
        {"a handler bound after a period went by unseen gets one tick at once",
            [](TTimer& t, auto&) {
                t.OnTimer = nullptr;
                t.SetInterval(30);
            },
            [](TTimer& t, auto& record) { t.OnTimer = record; }, {50, 80}},
        {"created disabled, enabling starts it", [](TTimer& t, auto&) { t.SetEnabled(false); },
            [](TTimer& t, auto&) { t.SetEnabled(true); }, {150, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        HeadlessSession session;
        TForm form(nullptr);
        std::vector<std::int64_t> ticks;
        const TNotifyEvent record = [&](TObject*) { ticks.push_back(Application->NowMs()); };
        auto& timer = CreateComponent<TTimer>(form);
        timer.SetInterval(100);
        timer.OnTimer = record;
        if (c.setUp)
            c.setUp(timer, record);
        EXPECT_EQ(timer.Running(), !c.setUp) << "before the change";

        // Also keeps the loop busy until the end, so it never waits for nothing.
        auto& changer = CreateComponent<TTimer>(form);
        changer.SetInterval(50);
        bool changed = false;
        changer.OnTimer = [&](TObject*) {
            if (!std::exchange(changed, true))
                c.change(timer, record);
        };
        Application->ProcessMessagesUntil([&] { return ticks.size() >= 2 || Application->NowMs() >= 1000; });

        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(timer.Running(), !c.ticks.empty());
    }
}

TEST(Timer, WithoutAHandlerItNeitherTicksNorKeepsTheLoopAwake)
{
    HeadlessSession session;
    TForm form(nullptr);
    auto& timer = CreateComponent<TTimer>(form);
    timer.SetInterval(10);
    form.Show();
    // The loop waits for nothing, so at 500 the scripted user closes the window left standing.
    Application->ProcessMessagesUntil([&] { return !form.Visible(); });

    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(Application->NowMs(), 500);
    EXPECT_TRUE(session.Events("tick").empty());
}

TEST(Timer, SeveralMissedPeriodsGiveOneTick)
{
    HeadlessSession session;
    TForm form(nullptr);
    std::vector<std::int64_t> ticks;
    auto& timer = CreateComponent<TTimer>(form);
    timer.SetInterval(20);
    timer.OnTimer = [&](TObject*) {
        ticks.push_back(Application->NowMs());
        // A handler busy for 500 ms without running the loop: 25 periods go by undelivered.
        if (ticks.size() == 1)
            Application->GetBackend().WaitUntil(Application->NowMs() + 500);
    };
    Application->ProcessMessagesUntil([&] { return ticks.size() >= 4; });

    EXPECT_EQ(ticks, (std::vector<std::int64_t> {20, 520, 540, 560}));
    EXPECT_EQ(session.Times("tick"), (std::vector<long long> {20, 520, 540, 560}));
}

TEST(Timer, GoesWithItsForm)
{
    HeadlessSession session;
    TForm keeper(nullptr);
    int keeperTicks = 0;
    int goneTicks = 0;
    {
        TForm gone(nullptr);
        auto& timer = CreateComponent<TTimer>(gone);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) { ++goneTicks; };
    }
    auto& timer = CreateComponent<TTimer>(keeper);
    timer.SetInterval(20);
    timer.OnTimer = [&](TObject*) { ++keeperTicks; };
    Application->ProcessMessagesUntil([&] { return keeperTicks >= 5; });

    EXPECT_EQ(goneTicks, 0);
    EXPECT_EQ(session.Times("tick"), (std::vector<long long> {20, 40, 60, 80, 100}));
}
