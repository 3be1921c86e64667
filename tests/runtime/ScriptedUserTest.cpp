// The scripted user that every backend shares: which button each answer presses, which window's
// close box it clicks when the program waits for nothing, and when it does either (ScriptedBackend,
// on a desktop that only records the two verbs).
#include "platform/services/ScriptedUser.h"

#include "platform/services/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// A desktop that only writes down what the scripted user does to it, with a clock that jumps to
// each deadline. Waiting with no deadline stands for a real wait for the user: it returns a close
// request for window 0.
class VerbRecorder : public Backend {
public:
    struct Verb {
        std::int64_t atMs;
        std::string what;
    };
    std::int64_t now = 0;
    std::vector<Verb> verbs;

    std::int64_t NowMs() override { return now; }
    void WaitUntil(std::int64_t deadlineMs) override
    {
        if (!m_events.empty())
            return;
        if (deadlineMs < 0) {
            verbs.push_back({now, "waits for the user"});
            m_events.push_back({BackendEvent::Kind::CloseRequested, 0});
            return;
        }
        now = std::max(now, deadlineMs);
    }
    std::vector<BackendEvent> TakeEvents() override { return std::exchange(m_events, {}); }
    ScreenSize PrimaryScreenSize() override { return {}; }
    WindowId CreateNativeWindow(const WindowStyle&, int, int) override { return m_nextWindow++; }
    void DestroyNativeWindow(WindowId) override { }
    FrameMargins WindowFrameMargins(WindowId) override { return {}; }
    void MoveWindow(WindowId, int, int) override { }
    void SetClientSize(WindowId, int, int) override { }
    void SetWindowVisible(WindowId, bool) override { }
    void PresentClient(WindowId, const PixelView&) override { }
    BoxId OpenBox(const BoxRequest&) override { return m_nextBox++; }
    void PressBoxButton(BoxId box, std::optional<std::size_t> button) override
    {
        verbs.push_back({now,
            "box " + std::to_string(box) + " "
                + (button ? "button " + std::to_string(*button) : "close box")});
        m_events.push_back({BackendEvent::Kind::BoxAnswered, 0, box, 1});
    }
    void ClickCloseBox(WindowId window) override
    {
        verbs.push_back({now, "window " + std::to_string(window) + " close box"});
        m_events.push_back({BackendEvent::Kind::CloseRequested, window});
    }
    void Beep(unsigned) override { }
    bool OpenAddress(const std::string&, const std::string&) override { return true; }

private:
    std::vector<BackendEvent> m_events;
    BoxId m_nextBox = 1;
    WindowId m_nextWindow = 1;
};

struct ScriptedDesktop {
    explicit ScriptedDesktop(std::vector<ScriptedAnswer> answers)
    {
        auto recorder = std::make_unique<VerbRecorder>();
        desktop = recorder.get();
        backend
            = std::make_unique<ScriptedBackend>(std::move(recorder), ScriptedUser(std::move(answers), 500));
    }
    VerbRecorder* desktop;
    std::unique_ptr<ScriptedBackend> backend;
};

} // namespace

TEST(ScriptedBackend, PressesEachBoxItsDelayAfterItOpenedWhateverTheProgramWaitsFor)
{
    using Answer = ScriptedAnswer::Kind;
    ScriptedDesktop run({{Answer::No}, {Answer::Close}});
    Backend& backend = *run.backend;
    const BoxId first = backend.OpenBox(Confirmation());
    backend.WaitUntil(200); // a timer's deadline comes first: nothing pressed yet
    EXPECT_EQ(backend.NowMs(), 200);
    EXPECT_TRUE(backend.TakeEvents().empty());
    run.desktop->now = 300;
    const BoxId second = backend.OpenBox(Choice()); // a box over the first, from a tick
    backend.WaitUntil(-1);
    ASSERT_EQ(backend.TakeEvents().size(), 1u);
    backend.WaitUntil(10'000);
    ASSERT_EQ(backend.TakeEvents().size(), 1u);
    ASSERT_EQ(run.desktop->verbs.size(), 2u);
    EXPECT_EQ(run.desktop->verbs[0].atMs, 500);
    EXPECT_EQ(run.desktop->verbs[0].what, "box " + std::to_string(first) + " button 1");
    EXPECT_EQ(run.desktop->verbs[1].atMs, 800);
    EXPECT_EQ(run.desktop->verbs[1].what, "box " + std::to_string(second) + " close box");
}

TEST(ScriptedBackend, ClicksTheCloseBoxOfAWindowLeftStandingUntilItIsNoUse)
{
    ScriptedDesktop run({});
    Backend& backend = *run.backend;
    backend.CreateNativeWindow({}, 10, 10); // never shown
    const WindowId shown = backend.CreateNativeWindow({}, 10, 10);
    backend.CreateNativeWindow({}, 10, 10);
    backend.SetWindowVisible(shown, true);
    backend.WaitUntil(-1); // nothing to wait for: no timer, no box
    ASSERT_EQ(backend.TakeEvents().size(), 1u);
    ASSERT_EQ(run.desktop->verbs.size(), 1u);
    EXPECT_EQ(run.desktop->verbs[0].atMs, 500);
    EXPECT_EQ(run.desktop->verbs[0].what, "window " + std::to_string(shown) + " close box");

    // A program that ignores the clicks: after sixteen in a row the user stops and leaves the
    // run to the desktop.
    for (int click = 2; click <= 16; ++click) {
        backend.WaitUntil(-1);
        backend.TakeEvents();
    }
    backend.WaitUntil(-1);
    ASSERT_EQ(run.desktop->verbs.size(), 17u);
    EXPECT_EQ(run.desktop->verbs.back().what, "waits for the user");
}
