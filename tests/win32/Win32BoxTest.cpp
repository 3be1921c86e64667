// The Win32 backend's message boxes under Wine: what they show (the system's dialog class, icon,
// our caption, text and buttons), how they answer (scripted presses, Enter, Esc, the close box),
// and the program's timers running on while one is open.
#include "platform/backend/win32/Win32Backend.h"

#include "platform/services/ScriptedBackend.h"

#include "forms/TestForm.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TTimer.h"
#include "platform/runtime/Texts.h"
#include "platform/runtime/Win32Api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

BoxRequest ConfirmRequest()
{
    BoxRequest request;
    request.kind = BoxKind::Confirm;
    request.caption = "確認";
    request.text = "情報ページを開きますか？";
    request.icon = BoxIcon::Question;
    request.buttons = {{"はい(&Y)", 6}, {"いいえ(&N)", 7}};
    request.defaultButton = 0;
    request.cancelButton = 1;
    return request;
}

BoxRequest OkRequest()
{
    BoxRequest request;
    request.caption = "Kelvane";
    request.text = "保存しました。";
    request.buttons = {{"OK", 1}};
    return request;
}

HWND Handle(Win32Backend& backend, WindowId window)
{
    return static_cast<HWND>(backend.NativeWindowHandle(window));
}

int WaitForAnswer(Backend& backend, BoxId box)
{
    for (int round = 0; round < 100; ++round) {
        backend.WaitUntil(backend.NowMs() + 100);
        for (const BackendEvent& event : backend.TakeEvents())
            if (event.kind == BackendEvent::Kind::BoxAnswered && event.box == box)
                return event.result;
    }
    ADD_FAILURE() << "the box was never answered";
    return -1;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

std::vector<HWND> Children(HWND window)
{
    std::vector<HWND> children;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

TEST(Win32Box, ShowsTheCaptionTextIconAndButtonsItIsAskedFor)
{
    Win32Backend backend;
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 100, 100);
    backend.SetWindowVisible(window, true);
    const BoxId box = backend.OpenBox(ConfirmRequest());
    const auto dialog = static_cast<HWND>(backend.NativeBoxHandle(box));
    ASSERT_TRUE(dialog);

    EXPECT_EQ(ClassName(dialog), L"#32770");
    EXPECT_EQ(WindowText(dialog), L"確認");
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_TRUE(DWORD(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)) & WS_EX_TOPMOST) << "under the form";
    std::vector<std::wstring> buttons, texts;
    bool hasIcon = false;
    for (HWND child : Children(dialog)) {
        const auto style = DWORD(::GetWindowLongPtrW(child, GWL_STYLE));
        if (ClassName(child) == L"Button")
            buttons.push_back(WindowText(child) + ((style & 0x0F) == BS_DEFPUSHBUTTON ? L" default" : L""));
        else if ((style & SS_TYPEMASK) == SS_ICON)
            hasIcon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
        else
            texts.push_back(WindowText(child));
    }
    EXPECT_EQ(buttons, (std::vector<std::wstring> {L"はい(&Y) default", L"いいえ(&N)"}));
    EXPECT_EQ(texts, std::vector<std::wstring> {L"情報ページを開きますか？"});
    EXPECT_TRUE(hasIcon);
    // The form is out of reach while the box is open, and back afterwards.
    const auto form = static_cast<HWND>(backend.NativeWindowHandle(window));
    EXPECT_FALSE(::IsWindowEnabled(form));

    ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForAnswer(backend, box), BoxClosedResult);
    EXPECT_TRUE(::IsWindowEnabled(form));
    EXPECT_FALSE(::IsWindow(dialog));
}

TEST(Win32Box, IsOwnedByTheFormWindowAndTakesTheForeground)
{
    Win32Backend backend;
    const WindowId hidden = backend.CreateNativeWindow({"Kelvane！", true, true}, 50, 50);
    const WindowId shown = backend.CreateNativeWindow({"Kelvane！", true, true}, 100, 100);
    backend.SetWindowVisible(shown, true);
    const WindowId newest = backend.CreateNativeWindow({"Kelvane！", true, true}, 50, 50);
    // The user was busy elsewhere during the slide: another window has the foreground.
    const HWND elsewhere = ::CreateWindowExW(
        0, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(elsewhere);

    const BoxId box = backend.OpenBox(OkRequest());
    const auto dialog = static_cast<HWND>(backend.NativeBoxHandle(box));
    // Owned by the shown form window (not the hidden ones): no taskbar button of its own, and the
    // disabled form flashes the box when clicked.
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), Handle(backend, shown));
    EXPECT_FALSE(DWORD(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)) & WS_EX_APPWINDOW);
    EXPECT_EQ(::GetLastActivePopup(Handle(backend, shown)), dialog);
    // Enter and Esc reach the box.
    EXPECT_EQ(::GetForegroundWindow(), dialog);

    // Its owner going first does not take the box down with it; with no form window shown, the
    // box has a taskbar button of its own rather than a hidden owner, and stays on top.
    backend.DestroyNativeWindow(shown);
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), nullptr);
    EXPECT_TRUE(DWORD(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)) & WS_EX_APPWINDOW);
    EXPECT_TRUE(DWORD(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)) & WS_EX_TOPMOST);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    ::PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(WaitForAnswer(backend, box), 1);
    backend.DestroyNativeWindow(hidden);
    backend.DestroyNativeWindow(newest);
    ::DestroyWindow(elsewhere);
}

TEST(Win32Box, KeysAndTheCloseBoxAnswerAsTheSystemsBoxesDo)
{
    // Keys go where the system sends them: to the control with the focus, the default button.
    const struct {
        const char* what;
        BoxRequest request;
        UINT message;
        WPARAM key;
        int answer;
    } cases[] = {
        {"Enter presses yes, the default", ConfirmRequest(), WM_KEYDOWN, VK_RETURN, 6},
        {"Esc presses no, the cancel button", ConfirmRequest(), WM_KEYDOWN, VK_ESCAPE, 7},
        {"the access key N presses no", ConfirmRequest(), WM_CHAR, L'n', 7},
        {"Esc on a box with OK only", OkRequest(), WM_KEYDOWN, VK_ESCAPE, 1},
        {"Alt+F4 is the close box", ConfirmRequest(), WM_SYSKEYDOWN, VK_F4, BoxClosedResult},
    };
    Win32Backend backend;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BoxId box = backend.OpenBox(c.request);
        const auto dialog = static_cast<HWND>(backend.NativeBoxHandle(box));
        const HWND defaultButton = ::GetDlgItem(dialog, LOWORD(::SendMessageW(dialog, DM_GETDEFID, 0, 0)));
        ASSERT_TRUE(defaultButton);
        // The box has the keyboard as soon as it is open: nobody has to click it first.
        EXPECT_EQ(::GetActiveWindow(), dialog);
        EXPECT_EQ(::GetFocus(), defaultButton);
        const HWND target = c.message == WM_SYSKEYDOWN ? dialog : defaultButton;
        ::PostMessageW(target, c.message, c.key, c.message == WM_SYSKEYDOWN ? LPARAM(1) << 29 : 1);
        EXPECT_EQ(WaitForAnswer(backend, box), c.answer);
    }
}

// The Win32 desktop with the scripted user in front of it.
ScriptedBackend ScriptedWin32(std::vector<ScriptedAnswer> answers, std::int64_t delayMs)
{
    return ScriptedBackend(std::make_unique<Win32Backend>(), ScriptedUser(std::move(answers), delayMs));
}

TEST(Win32Box, ScriptedAnswersPressTheBoxesButtonsInTurn)
{
    ScriptedBackend backend = ScriptedWin32({{ScriptedAnswer::Kind::Yes}, {ScriptedAnswer::Kind::No},
                                                {ScriptedAnswer::Kind::Ok}, {ScriptedAnswer::Kind::Close}},
        20);
    const struct {
        const char* answer;
        BoxRequest request;
        int result;
    } cases[] = {
        {"yes", ConfirmRequest(), 6},
        {"no", ConfirmRequest(), 7},
        {"ok", OkRequest(), 1},
        {"close", ConfirmRequest(), BoxClosedResult},
        {"after the script: the cancel button", ConfirmRequest(), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::int64_t opened = backend.NowMs();
        const BoxId box = backend.OpenBox(c.request);
        EXPECT_EQ(WaitForAnswer(backend, box), c.result);
        EXPECT_GE(backend.NowMs(), opened + 20) << "answered before the delay";
    }
}

TEST(Win32Box, ScriptedUserClosesAWindowLeftStanding)
{
    ScriptedBackend backend = ScriptedWin32({}, 20);
    const WindowId window = backend.CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    backend.SetWindowVisible(window, true);
    backend.WaitUntil(-1); // nothing to wait for: only the scripted user can end this
    const auto events = backend.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, BackendEvent::Kind::CloseRequested);
    EXPECT_EQ(events[0].window, window);
}

// The application on the Win32 backend for one test, shut down when the test ends.
class Win32Session {
public:
    explicit Win32Session(std::vector<ScriptedAnswer> answers, std::int64_t delayMs)
    {
        Application->UseBackend(std::make_unique<ScriptedBackend>(
            std::make_unique<Win32Backend>(), ScriptedUser(std::move(answers), delayMs)));
        Application->SetTitle("Kelvane");
    }
    ~Win32Session() { Application->Shutdown(); }
    Win32Session(const Win32Session&) = delete;
    Win32Session& operator=(const Win32Session&) = delete;
};

TEST(Win32Box, TimerTicksGoOnWhileABoxIsOpenAndABoxCanOpenOverIt)
{
    Win32Session session({{ScriptedAnswer::Kind::Ok}, {ScriptedAnswer::Kind::Yes}}, 300);
    TForm form(nullptr);
    int ticksUnderBox = 0;
    bool errorBoxOpen = false;
    int confirmAnswer = 0;
    auto& clock = CreateComponent<TTimer>(form);
    clock.SetInterval(20);
    clock.OnTimer = [&](TObject*) {
        if (!errorBoxOpen)
            return;
        // The second box opens from a tick while the first still waits for its answer.
        if (++ticksUnderBox == 3)
            confirmAnswer = MessageDlg(
                Texts::InfoQuestion, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
    };
    auto& opener = CreateComponent<TTimer>(form);
    opener.SetInterval(10);
    opener.OnTimer = [&](TObject*) {
        opener.SetEnabled(false);
        errorBoxOpen = true;
        ShowMessage("待っています");
        errorBoxOpen = false;
    };
    Application->ProcessMessagesUntil([&] { return opener.Enabled() == false && !errorBoxOpen; });

    // Not a timing check: ticks came in, and the box opened from one was answered.
    EXPECT_GE(ticksUnderBox, 3);
    EXPECT_EQ(confirmAnswer, 6);
}

// Whether the system's own move loop holds the thread now.
bool InsideMoveLoop()
{
    GUITHREADINFO info {};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(::GetCurrentThreadId(), &info) && (info.flags & GUI_INMOVESIZE);
}

TEST(Win32Box, TimersKeepTickingWhileACaptionIsHeld)
{
    // Pressing the mouse on a caption runs the system's move loop (SC_MOVE on the caption) until
    // the button is released, or Esc; only the system reads the queue in between.
    const struct {
        const char* caption;
        bool box;
    } cases[] = {{"the form window's", false}, {"a box's", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Win32Session session({}, 60'000); // nobody answers the box but the test
        auto& scripted = static_cast<ScriptedBackend&>(Application->GetBackend());
        auto& desktop = static_cast<Win32Backend&>(scripted.Desktop());
        TForm form(nullptr);
        form.SetClientWidth(120);
        form.SetClientHeight(80);
        form.Show();
        const auto formWindow = static_cast<HWND>(desktop.NativeWindowHandle(form.Handle()));
        std::atomic<HWND> held = nullptr;
        std::atomic<bool> gaveUp = false;
        bool boxOpen = false, released = false, answerPosted = false, answered = false;
        int ticksHeld = 0;

        auto& clock = CreateComponent<TTimer>(form);
        clock.SetInterval(20);
        clock.OnTimer = [&](TObject*) {
            if (released || !InsideMoveLoop())
                return;
            if (++ticksHeld == 5) { // enough ticks while held: let go
                released = true;
                ::PostMessageW(held, WM_KEYDOWN, VK_ESCAPE, 1);
            }
        };
        auto& user = CreateComponent<TTimer>(form);
        user.SetInterval(10);
        user.OnTimer = [&](TObject*) {
            if (c.box && !boxOpen) {
                boxOpen = true;
                ShowMessage("待っています"); // the next ticks come from inside its loop
                answered = true;
            } else if (!held) {
                held = c.box ? ::GetLastActivePopup(formWindow) : formWindow;
                ::PostMessageW(held, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
            } else if (released && c.box && !answerPosted) {
                answerPosted = true;
                ::PostMessageW(held, WM_KEYDOWN, VK_RETURN, 1);
            }
        };
        // Should the timers never tick in the system's loop, the user lets go after a while (and
        // closes the box), and the count below says what went wrong.
        std::atomic<bool> done = false;
        std::thread watchdog([&] {
            for (int waited = 0; waited < 100 && !done; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (int press = 0; press < 2 && !done; ++press) {
                gaveUp = true;
                ::PostMessageW(held, WM_KEYDOWN, VK_ESCAPE, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        Application->ProcessMessagesUntil([&] { return (released || gaveUp) && (!c.box || answered); });
        done = true;
        watchdog.join();
        EXPECT_EQ(ticksHeld, 5);
        EXPECT_FALSE(gaveUp);
        EXPECT_FALSE(InsideMoveLoop());
    }
}

} // namespace
} // namespace kv
