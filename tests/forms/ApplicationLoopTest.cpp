// The application's message loop on the headless backend: ticks inside modal boxes, Close before
// and after the window is the main form, the error box for what leaves a handler, and the
// scripted user who closes a window left standing.
#include "forms/TestForm.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/forms/TApplication.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Texts.h"
#include "support/HeadlessSession.h"
#include "support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace kv;
using kv::test::HeadlessSession;
using kv::test::RecordingBackend;

namespace {

// Gives the index of the first line containing the text, or lines.size() when there is none, so a
// caller must check the index against the size before comparing it with another.
std::size_t FirstLineWith(const std::vector<std::string>& lines, std::string_view text)
{
    return std::size_t(std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }) - lines.begin());
}

// The line at start is counted too, and start must not exceed lines.size().
std::size_t CountFrom(const std::vector<std::string>& lines, std::size_t start, std::string_view text)
{
    return std::size_t(std::count_if(lines.begin() + std::ptrdiff_t(start), lines.end(),
        [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// Fragments of the trace's JSON lines. ShownLine names no event, so it matches whichever line
// first reports something visible.
constexpr std::string_view TickLine = "\"event\":\"tick\"";
constexpr std::string_view ShownLine = "\"visible\":true";

} // namespace

namespace {

// A form whose constructor, like a main window's, may address itself through its global.
class TSelfForm;
TSelfForm* SelfForm = nullptr;
class TSelfForm : public TForm {
public:
    explicit TSelfForm(TComponent* owner)
        : TForm(owner)
    {
        // Recorded before the possible throw. It is true only if CreateForm stored the new
        // object's address in SelfForm before running this constructor.
        globalWasSet = SelfForm == this;
        if (failConstruction)
            throw Exception("構築できません");
    }
    bool globalWasSet = false;
    // Static because CreateForm constructs the object itself and the test has no instance to set
    // up beforehand. It outlives a test, so whoever sets it must reset it.
    static inline bool failConstruction = false;
};

} // namespace

TEST(ApplicationLoop, CreateFormSetsTheReferenceBeforeConstructionAndClearsItOnFailure)
{
    HeadlessSession session;
    Application->CreateForm(SelfForm);
    ASSERT_NE(SelfForm, nullptr);
    EXPECT_TRUE(SelfForm->globalWasSet);
    EXPECT_EQ(Application->MainForm(), SelfForm);

    TSelfForm::failConstruction = true;
    // Starts out non-null, so the nullptr expected below must come from CreateForm clearing the
    // reference.
    TSelfForm* failed = SelfForm;
    // An exception from the constructor reaches the caller, unlike one from the create hook, which
    // ends in an error box while the form survives.
    EXPECT_THROW(Application->CreateForm(failed), Exception);
    TSelfForm::failConstruction = false;
    EXPECT_EQ(failed, nullptr);
}

TEST(ApplicationLoop, TicksRunWhileAModalBoxWaitsForItsAnswer)
{
    HeadlessSession session;
    TForm form(nullptr);
    std::vector<std::int64_t> ticks;
    bool boxOpen = false;
    int ticksInsideBox = 0;
    std::int64_t boxReturnedAt = 0;

    auto& clock = CreateComponent<TTimer>(form);
    clock.SetInterval(100);
    clock.OnTimer = [&](TObject*) {
        ticks.push_back(Application->NowMs());
        // Adds 1 when the tick arrives during the box and 0 otherwise.
        ticksInsideBox += boxOpen;
    };
    auto& opener = CreateComponent<TTimer>(form);
    opener.SetInterval(50);
    opener.OnTimer = [&](TObject*) {
        // Disabled before the box opens; otherwise this timer would tick again inside the box's
        // own loop and open another box every 50 ms.
        opener.SetEnabled(false);
        boxOpen = true;
        ShowMessage("待っています");
        boxOpen = false;
        boxReturnedAt = Application->NowMs();
    };
    Application->ProcessMessagesUntil([&] { return ticks.size() >= 7; });

    // The box is open from 50 to 550 (the scripted user's delay); the clock keeps its period.
    EXPECT_EQ(boxReturnedAt, 550);
    // The ticks at 100, 200, 300, 400 and 500 fall between 50 and 550.
    EXPECT_EQ(ticksInsideBox, 5);
    EXPECT_EQ(ticks, (std::vector<std::int64_t> {100, 200, 300, 400, 500, 600, 700}));
}

TEST(ApplicationLoop, TheHandlerThatOpensABoxIsEnteredAgainByItsOwnTimer)
{
    HeadlessSession session;
    TForm form(nullptr);
    int depth = 0;
    int reentered = 0;
    int ticks = 0;
    auto& timer = CreateComponent<TTimer>(form);
    timer.SetInterval(20);
    // The depth rises above 1 only when a tick arrives while an earlier call is still waiting in
    // ShowMessage. Testing for the first tick keeps the nested calls from opening boxes of their
    // own.
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        ++depth;
        reentered += depth > 1;
        if (ticks == 1)
            ShowMessage("一度だけ");
        --depth;
    };
    // The opening tick and the 24 nested ones make 25, so waiting for 30 carries the loop past the
    // box and shows that later ticks are no longer nested.
    Application->ProcessMessagesUntil([&] { return ticks >= 30; });

    // Opened at 20 and answered at 520: ticks 40 … 500 fall into the box.
    EXPECT_EQ(reentered, 24);
}

TEST(ApplicationLoop, CloseBeforeTheWindowIsTheMainFormOnlyHidesIt)
{
    HeadlessSession session;
    TestFormHooks hooks;
    bool creating = false;
    int closesWhileCreating = 0;
    // The box keeps the create hook from returning, so the form's timer ticks, and calls Close,
    // before CreateForm has made the form the main one.
    hooks.create = [&](TTestForm&) {
        creating = true;
        ShowMessage(Texts::DropPrompt);
        creating = false;
    };
    hooks.tick = [&](TTestForm& form) {
        // Counts the ticks that arrive during the box; the test needs at least one of them to
        // prove anything.
        closesWhileCreating += creating;
        form.Close();
    };

    TTestForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_GT(closesWhileCreating, 0);
    // The early Close calls neither stop the form from becoming the main form nor end the
    // application; they leave it hidden.
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(Application->Terminated());

    // Run shows the window anyway; the first tick after that ends the run.
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(form->Visible());
    const auto trace = session.Trace();
    const std::size_t box = FirstLineWith(trace, "\"event\":\"box\"");
    const std::size_t shown = FirstLineWith(trace, ShownLine);
    ASSERT_LT(box, trace.size());
    ASSERT_LT(shown, trace.size());
    EXPECT_LT(box, shown) << "no Close while creating may show or end anything";
    // The count starts at the line that shows the window, which leaves out the ticks during the
    // box. Exactly one remains: its Close now meets the main form and ends the run.
    EXPECT_EQ(CountFrom(trace, shown, TickLine), 1u);
}

TEST(ApplicationLoop, ExceptionFromATickGivesOneErrorBoxAndTheTicksGoOn)
{
    auto backend = std::make_unique<RecordingBackend>(HeadlessOptions {});
    // The reference is taken before the pointer is moved into the session and is the test's way to
    // the recorded requests afterwards.
    RecordingBackend& boxes = *backend;
    HeadlessSession session(std::move(backend));
    TForm form(nullptr);
    int ticks = 0;
    auto& timer = CreateComponent<TTimer>(form);
    timer.SetInterval(20);
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 1)
            throw Exception("画像を読み込めません");
    };
    // The box is open from 20 to 520, about 25 ticks, so reaching 40 requires the timer to go on
    // after the box has closed.
    Application->ProcessMessagesUntil([&] { return ticks >= 40; });

    // The event carries the time of the answer, 20 + 500 = 520, and the text has gained a full
    // stop.
    ASSERT_EQ(session.Events("box"),
        std::vector<std::string> {
            R"({"t":520,"event":"box","kind":"error","caption":"Kelvane","text":"画像を読み込めません.","answer":1})"});
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].icon, BoxIcon::Error);
    ASSERT_EQ(boxes.requests[0].buttons.size(), 1u);
    EXPECT_EQ(boxes.requests[0].buttons[0].caption, Texts::ButtonOk);
    EXPECT_EQ(boxes.requests[0].buttons[0].result, 1);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(session.End(), 1) << "a run that showed an error box exits with 1";
}

TEST(ApplicationLoop, WhatLeavesAHandlerDecidesTheErrorBox)
{
    // A full stop is added unless the text is empty or ends in ')', as the rows show. The system
    // error already ends in a Japanese full stop and still gets the ASCII one.
    const struct {
        const char* what;
        std::function<void()> handler;
        // An empty string and nullopt differ: the first expects a box without text, the second
        // expects no box.
        std::optional<std::string> text; // nullopt: no box at all
    } cases[] = {
        {"message ending in a Japanese character gets a full stop", [] { throw Exception("見つかりません"); },
            "見つかりません."},
        {"message ending in a digit gets a full stop", [] { throw Exception("JPEG エラー #42"); },
            "JPEG エラー #42."},
        {"message ending in ')' stays", [] { throw Exception("不明な拡張子 (.gif)"); },
            "不明な拡張子 (.gif)"},
        {"empty message gives an empty box", [] { throw Exception(""); }, ""},
        {"an exception of another class gives an empty box", [] { throw std::runtime_error("internal"); },
            ""},
        {"running out of memory gives the system error", [] { throw std::bad_alloc(); },
            "システムエラー。コード：8.\nこのコマンドを実行するのに十分な記憶域がありません。."},
        {"EAbort is silent", [] { throw EAbort("中止"); }, std::nullopt},
        {"a handler that raises nothing shows nothing", [] {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own session, because the exit status checked at the end reflects the
        // error boxes of the whole session.
        auto backend = std::make_unique<RecordingBackend>(HeadlessOptions {});
        RecordingBackend& boxes = *backend;
        HeadlessSession session(std::move(backend));
        // A title of its own shows that the caption follows the application's title and is not
        // fixed.
        Application->SetTitle("タイトル");

        Application->Dispatch(c.handler);

        if (!c.text) {
            EXPECT_TRUE(boxes.requests.empty());
            EXPECT_EQ(session.End(), 0);
            continue;
        }
        ASSERT_EQ(boxes.requests.size(), 1u);
        EXPECT_EQ(boxes.requests[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.requests[0].caption, "タイトル");
        EXPECT_EQ(boxes.requests[0].text, *c.text);
        EXPECT_EQ(session.End(), 1);
    }
}

TEST(ApplicationLoop, ExceptionFromOnCreateIsShownAndTheFormStillBecomesMainForm)
{
    HeadlessSession session;
    TestFormHooks hooks;
    bool created = false;
    int ticksBeforeCreated = 0;
    hooks.create = [](TTestForm&) { throw Exception("ファイル a.bmp は開けません"); };
    // Ticks during the error box are counted but must not close the form. Once CreateForm has
    // returned, the first tick inside Run closes the main form and ends the run.
    hooks.tick = [&](TTestForm& form) {
        ticksBeforeCreated += !created;
        if (created)
            form.Close();
    };

    TTestForm* form = nullptr;
    Application->CreateForm(form);
    // Set after CreateForm returns, so any tick counted before this line ran inside the error box
    // opened during creation.
    created = true;

    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application->MainForm(), form);
    const auto boxes = session.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(R"("kind":"error","caption":"Kelvane","text":"ファイル a.bmp は開けません.")"),
        std::string::npos)
        << boxes[0];
    EXPECT_GT(ticksBeforeCreated, 0) << "the timer ticks while the error box is open";

    Application->Run();
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(Application->Terminated());
}

TEST(ApplicationLoop, ScriptedUserClosesAWindowLeftStandingSoTheRunEnds)
{
    HeadlessOptions options;
    // The same delay that answers boxes also governs when the scripted user closes a standing
    // window, hence the end at 300 below.
    options.answerDelayMs = 300;
    HeadlessSession session(options);
    TestFormHooks hooks;
    // Without its timer the form never closes itself, which leaves the scripted user as the one
    // who ends the run.
    hooks.create = [](TTestForm& form) { form.Timer1->SetEnabled(false); };

    TTestForm* form = nullptr;
    Application->CreateForm(form);
    Application->Run();

    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->NowMs(), 300);
    EXPECT_TRUE(session.Events("tick").empty());
    EXPECT_EQ(session.End(), 0);
    EXPECT_EQ(session.Events("exit"), std::vector<std::string> {R"({"t":300,"event":"exit","code":0})"});
}

namespace {

// A window that fails to hide once: the close request's handler then raises, and its error box
// runs a nested loop inside the dispatch of that request.
class HideFailsOnceBackend : public RecordingBackend {
public:
    using RecordingBackend::RecordingBackend;
    void SetWindowVisible(WindowId window, bool visible) override
    {
        // The exchange is evaluated only for a hide, so showing a window does not use up the
        // failure. The flag is cleared before the throw, and later hides go through to the base
        // class.
        if (!visible && std::exchange(m_failNextHide, false)) {
            // Called before the throw, so what it starts is already in place when the error box
            // opens its nested loop.
            onFailedHide();
            throw Exception("隠せません");
        }
        RecordingBackend::SetWindowVisible(window, visible);
    }
    // Must be set before the first hide, since calling an empty std::function throws
    // std::bad_function_call instead of the intended exception.
    std::function<void()> onFailedHide;

private:
    bool m_failNextHide = true;
};

} // namespace

TEST(ApplicationLoop, FormsCreatedAndFreedInANestedLoopUnderACloseRequestLeaveTheLoopSound)
{
    auto backend = std::make_unique<HideFailsOnceBackend>(HeadlessOptions {});
    HideFailsOnceBackend& failing = *backend;
    HeadlessSession session(std::move(backend));
    // Created first, so that forms come after it in the application's list.
    auto side = std::make_unique<TForm>(nullptr);
    // Shown so that there is a window left standing for the scripted user to close; the holder is
    // never shown and merely carries the timer.
    side->Show();
    TForm holder(nullptr);
    std::vector<std::unique_ptr<TForm>> created;
    auto& timer = CreateComponent<TTimer>(holder);
    // Kept off until the hide fails, so that the tick falls inside the nested loop and not before
    // the close request.
    timer.SetEnabled(false);
    timer.SetInterval(100);
    timer.OnTimer = [&](TObject*) {
        // Enough new forms to move the application's list of forms, and the closed form freed.
        for (int i = 0; i < 64; ++i)
            created.push_back(std::make_unique<TForm>(nullptr));
        // Frees the form whose close request is still being dispatched further up the call stack;
        // the loop must not touch it once the box returns.
        side.reset();
        // One tick is enough: the box stays open until 1000, and further ticks would create 64
        // more forms each.
        timer.SetEnabled(false);
    };
    // Enabled at 500 with an interval of 100, the timer ticks at 600, while the error box is open.
    failing.onFailedHide = [&] { timer.SetEnabled(true); };

    // Nothing runs: at 500 the scripted user clicks the side window's close box; hiding fails and
    // the error box is open from 500 to 1000, with the tick at 600 inside it.
    Application->ProcessMessagesUntil([&] { return !session.Events("box").empty(); });

    EXPECT_EQ(created.size(), 64u);
    EXPECT_EQ(side, nullptr);
    EXPECT_EQ(failing.requests.size(), 1u);
    // The close request comes at 500 and the box is answered 500 later.
    EXPECT_EQ(Application->NowMs(), 1000);
    created.clear();
    EXPECT_EQ(session.End(), 1);
}
