// What a headless run writes to its trace: window geometry and visibility whenever they change
// (outer size = client + the headless tool window's frame), ticks, boxes, beep, browser, exit,
// all stamped with the virtual clock.
#include "platform/dialogs/Dialogs.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TTimer.h"
#include "platform/shell/Shell.h"
#include "support/HeadlessSession.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::HeadlessSession;

// Nine calls change or repeat the window's state, but only seven lines are expected: setting Left
// to -30 again and showing a visible form again add none.
TEST(FormTrace, WindowLineWheneverGeometryOrVisibilityChanges)
{
    HeadlessSession session;
    {
        TForm form(nullptr);
        // The client height is still 0 at this point, so the first line shows the bare frame: 106
        // - 100 = 6 wide and 24 high.
        form.SetClientWidth(100);
        form.SetClientHeight(50);
        form.SetLeft(-30);
        form.SetTop(700);
        form.SetLeft(-30);
        form.Show();
        form.Show();
        // Sets the outer width, so the frame is taken off to get the client width: 206 - 6 = 200.
        // The height keeps its 50 + 24 = 74.
        form.SetWidth(206);
        EXPECT_EQ(form.ClientWidth(), 200);
        EXPECT_EQ(form.Width(), 206);
        EXPECT_EQ(form.Height(), 74);
        form.Hide();
    }
    // Read after the form is destroyed, so the list also shows that destroying a hidden form adds
    // no line.
    EXPECT_EQ(session.Events("window"),
        (std::vector<std::string> {
            R"({"t":0,"event":"window","left":0,"top":0,"width":106,"height":24,"client_width":100,"client_height":0,"visible":false})",
            R"({"t":0,"event":"window","left":0,"top":0,"width":106,"height":74,"client_width":100,"client_height":50,"visible":false})",
            R"({"t":0,"event":"window","left":-30,"top":0,"width":106,"height":74,"client_width":100,"client_height":50,"visible":false})",
            R"({"t":0,"event":"window","left":-30,"top":700,"width":106,"height":74,"client_width":100,"client_height":50,"visible":false})",
            R"({"t":0,"event":"window","left":-30,"top":700,"width":106,"height":74,"client_width":100,"client_height":50,"visible":true})",
            R"({"t":0,"event":"window","left":-30,"top":700,"width":206,"height":74,"client_width":200,"client_height":50,"visible":true})",
            R"({"t":0,"event":"window","left":-30,"top":700,"width":206,"height":74,"client_width":200,"client_height":50,"visible":false})",
        }));
}

TEST(FormTrace, RunIsRecordedInOrderOnTheVirtualClock)
{
    HeadlessSession session;
    {
        TForm form(nullptr);
        form.SetClientWidth(10);
        form.SetClientHeight(10);
        auto& timer = CreateComponent<TTimer>(form);
        // A long period costs nothing: waiting only moves the virtual clock.
        timer.SetInterval(60000);
        timer.OnTimer = [&](TObject*) {
            MessageBeep(MB_OK);
            // The address has a space and non-ASCII characters and must reach the trace exactly as
            // given, without escaping.
            ShellExecute(form.Handle(), "open", "http://example.invalid/info.php?pf=w&sn=ケル ヴァン", "", "",
                SW_SHOW);
            // Returns only when the box is answered, 500 ms of virtual time later, so the lines
            // after it carry 60500 and not 60000.
            ShowMessage("終わり");
            timer.SetEnabled(false);
            // Not the application's main form, so Close only hides it.
            form.Close();
        };
        form.Show();
        // Ends once the handler's Close has hidden the form, since visibility is the only
        // condition here.
        Application->ProcessMessagesUntil([&] { return !form.Visible(); });
    }
    // Has to come before the trace is read, because ending the session is what adds the exit line
    // with this same code.
    EXPECT_EQ(session.End(), 0);

    const auto trace = session.Trace();
    // Guards the `end() - 6` below, which would point before the start of a shorter trace.
    ASSERT_GE(trace.size(), 6u);
    // Only the last six lines are compared; those before them come from sizing and showing the
    // form.
    EXPECT_EQ(std::vector<std::string>(trace.end() - 6, trace.end()),
        (std::vector<std::string> {
            R"({"t":60000,"event":"tick"})",
            R"({"t":60000,"event":"beep","type":0})",
            R"({"t":60000,"event":"open","address":"http://example.invalid/info.php?pf=w&sn=ケル ヴァン"})",
            R"({"t":60500,"event":"box","kind":"message","caption":"Kelvane","text":"終わり","answer":1})",
            R"({"t":60500,"event":"window","left":0,"top":0,"width":16,"height":34,"client_width":10,"client_height":10,"visible":false})",
            R"({"t":60500,"event":"exit","code":0})",
        }));
}
