// ShowMessage and MessageDlg as the backend receives them: caption, icon, buttons with their
// results, default and cancel button; the scripted user's answers; the copy on standard error.
#include "platform/dialogs/Dialogs.h"
#include "platform/forms/TApplication.h"
#include "platform/runtime/Texts.h"
#include "support/HeadlessSession.h"
#include "support/Platform.h"
#include "support/RecordingBackend.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::HeadlessSession;
using kv::test::RecordingBackend;

namespace {

// Holds the two parts of a request's button that the tests check. The defaulted comparison below
// covers both, so a right caption with a wrong result still fails.
struct Button {
    std::string caption;
    int result;
    friend bool operator==(const Button&, const Button&) = default;
};

// Copies the buttons in the order the backend received them, so comparing with a written-out list
// checks their order as well as their contents.
std::vector<Button> Buttons(const BoxRequest& request)
{
    std::vector<Button> buttons;
    for (const auto& button : request.buttons)
        buttons.push_back({button.caption, button.result});
    return buttons;
}

// Runs `show` on a recording headless backend and hands back what the backend was asked.
struct DialogRun {
    std::vector<BoxRequest> requests;
    std::vector<std::string> boxLines;
    std::string standardError;
};

// Everything a test needs is copied into the returned DialogRun, because the recorder and the
// session are local to this call.
template <class Show> DialogRun RunDialogs(Show show, HeadlessOptions options = {})
{
    auto backend = std::make_unique<RecordingBackend>(std::move(options));
    // Taken before the move below, which leaves `backend` empty; from then on the recorder can be
    // reached only through this reference.
    RecordingBackend& recorder = *backend;
    HeadlessSession session(std::move(backend));
    // gtest cannot capture standard error under node (its redirection closes node's own).
    if (!kv::test::OnWeb)
        testing::internal::CaptureStderr();
    show();
    DialogRun run;
    // Fetching the text also ends the capture begun above, so both steps hang on the same OnWeb
    // condition. On the web the string stays empty and callers skip their check of it.
    run.standardError = kv::test::OnWeb ? std::string() : testing::internal::GetCapturedStderr();
    run.requests = recorder.requests;
    run.boxLines = session.Events("box");
    return run;
}

} // namespace

TEST(Dialogs, ShowMessageHasTheTitleAsCaptionAndOneOkButton)
{
    const DialogRun run = RunDialogs([] { ShowMessage("こんにちは"); });

    ASSERT_EQ(run.requests.size(), 1u);
    const BoxRequest& box = run.requests[0];
    EXPECT_EQ(box.kind, BoxKind::Message);
    EXPECT_EQ(box.caption, "Kelvane");
    EXPECT_EQ(box.text, "こんにちは");
    EXPECT_EQ(box.icon, BoxIcon::None);
    EXPECT_EQ(Buttons(box), (std::vector<Button> {{"OK", 1}}));
    // Default and cancel button are positions in the button list, not results; with a single
    // button both are 0.
    EXPECT_EQ(box.defaultButton, 0);
    EXPECT_EQ(box.cancelButton, 0);
    // The box opens at 0 and is answered after 500 ms of virtual time, the delay when the options
    // set none.
    EXPECT_EQ(run.boxLines,
        std::vector<std::string> {
            R"({"t":500,"event":"box","kind":"message","caption":"Kelvane","text":"こんにちは","answer":1})"});
    if (!kv::test::OnWeb) {
        EXPECT_EQ(run.standardError, "[Kelvane] こんにちは\n");
    }
}

TEST(Dialogs, ConfirmationHasYesAsDefaultAndNoAsCancel)
{
    // The buttons stand in the platform's order whatever order the caller lists them in.
    for (const auto& buttons : {std::initializer_list<TMsgDlgBtn> {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
             std::initializer_list<TMsgDlgBtn> {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}}) {
        // 0 is the result of neither button, so the 7 expected below can only have come from
        // MessageDlg.
        int result = 0;
        const DialogRun run = RunDialogs(
            [&] { result = MessageDlg(Texts::InfoQuestion, TMsgDlgType::mtConfirmation, buttons, 0); });

        ASSERT_EQ(run.requests.size(), 1u);
        const BoxRequest& box = run.requests[0];
        EXPECT_EQ(box.kind, BoxKind::Confirm);
        EXPECT_EQ(box.caption, "確認");
        EXPECT_EQ(box.icon, BoxIcon::Question);
        EXPECT_EQ(Buttons(box), (std::vector<Button> {{"はい(&Y)", 6}, {"いいえ(&N)", 7}}));
        EXPECT_EQ(box.defaultButton, 0);
        EXPECT_EQ(box.cancelButton, 1);
        EXPECT_EQ(result, 7) << "without a script the user presses the cancel button";
        if (!kv::test::OnWeb) {
            EXPECT_EQ(run.standardError, "[確認] インフォメーションを参照しますか？\n");
        }
    }
}

TEST(Dialogs, ScriptedAnswersAreTheButtonsResults)
{
    HeadlessOptions options;
    options.answerDelayMs = 200;
    using Answer = ScriptedAnswer::Kind;
    // Four answers for the five boxes shown below, so the last box finds the script used up.
    for (Answer answer : {Answer::Ok, Answer::Yes, Answer::No, Answer::Close})
        options.answers.push_back({answer});

    std::vector<int> results;
    std::int64_t endedAt = 0;
    const DialogRun run = RunDialogs(
        [&] {
            for (int box = 0; box < 5; ++box)
                results.push_back(
                    MessageDlg("?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0));
            // Read inside the callback, while the session that drives the virtual clock is still
            // alive.
            endedAt = Application->NowMs();
        },
        options);

    // ok presses the default button; after the script runs out, the cancel button.
    EXPECT_EQ(results, (std::vector<int> {6, 6, 7, 2, 7}));
    // Five boxes at 200 ms each make 1000.
    EXPECT_EQ(endedAt, 1000) << "each box stays open for the answer delay of virtual time";
    ASSERT_EQ(run.boxLines.size(), 5u);
    // Index 3 is the box answered with Close. It reports 2, which belongs to neither button shown;
    // the closing brace in the pattern keeps a longer number starting with 2 from matching.
    EXPECT_NE(run.boxLines[3].find(R"("answer":2})"), std::string::npos) << run.boxLines[3];
}
