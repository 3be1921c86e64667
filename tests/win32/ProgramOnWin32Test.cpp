// The whole program on the Win32 backend under Wine, started as a child process: the same file
// and the same boxes as the headless run, the window first seen wholly off screen, runs that
// frame nothing ending by themselves after their one box, several pictures in one run, the
// information page offered without a file (the page beside the program opened once, by a
// stand-in browser), and a close during the slide saving nothing.
#include "platform/backend/Backend.h"
#include "platform/runtime/Win32Api.h"
#include "support/Folders.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"
#include "win32/StandInBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

using namespace test;

// The program's first visible top-level window of this window class, once there is one.
HWND VisibleWindowOfClass(std::uint32_t processId, const wchar_t* windowClass)
{
    struct Search {
        DWORD processId;
        const wchar_t* windowClass;
        HWND found;
    } wanted {processId, windowClass, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM argument) {
            auto& search = *reinterpret_cast<Search*>(argument);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t className[32] = {};
            ::GetClassNameW(window, className, 32);
            if (owner == search.processId && std::wstring(className) == search.windowClass
                && ::IsWindowVisible(window)) {
                search.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

// The program's visible form window, once there is one.
HWND VisibleWindow(std::uint32_t processId)
{
    return VisibleWindowOfClass(processId, L"KelvaneForm");
}

ProgramRun DesktopRun(const char* backend, std::vector<std::string> arguments, const char* answers)
{
    return {.arguments = std::move(arguments), .answers = answers, .answerDelayMs = 300, .backend = backend};
}

// What a box looked like to the user: kind, caption, text and the answer given.
std::vector<std::string> Boxes(const Trace& trace)
{
    std::vector<std::string> boxes;
    for (const TraceEntry& box : trace.Events("box"))
        boxes.push_back(box.Text("kind") + " [" + box.Text("caption") + "] " + box.Text("text") + " -> "
            + std::to_string(box.Int("answer")));
    return boxes;
}

TEST(ProgramOnWin32, SavesTheSameFileAndShowsTheSameBoxesAsTheHeadlessRun)
{
    const struct {
        const char* name;
        void (*save)(const std::string&, int, int);
        int width, height;
    } pictures[] = {
        {"cat.jpg", [](const std::string& path, int w, int h) { SavePhotoJpeg(path, w, h); }, 800, 600},
        {"small.bmp", SavePhotoBitmap, 300, 200},
        // A photo stored sideways with its orientation tag: framed upright on both.
        {"turned.jpg",
            [](const std::string& path, int, int) {
                std::filesystem::copy_file(
                    std::filesystem::path(KELVANE_TEST_DATA) / "orientation/photo-6.jpg", Utf8Path(path));
            },
            0, 0},
    };
    TempFolder scratch;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const char* backends[] = {"headless", "win32"};
        std::vector<std::uint8_t> outputs[2];
        std::vector<std::string> boxes[2];
        for (int i = 0; i < 2; ++i) {
            TempFolder folder;
            picture.save(folder / picture.name, picture.width, picture.height);
            const ProgramResult result
                = RunProgram(DesktopRun(backends[i], {folder / picture.name}, "ok"), scratch.Path());
            EXPECT_EQ(result.exitStatus, 0) << backends[i] << ": " << result.errorOutput;
            const std::string stem = std::filesystem::path(picture.name).stem().string();
            outputs[i] = ReadBytes(folder.Path() / Utf8Path("Tessaro(OS9) ～ " + stem + ".jpg"));
            boxes[i] = Boxes(result.trace);
            ASSERT_EQ(result.trace.Count("file"), 1u) << backends[i];
        }
        EXPECT_FALSE(outputs[1].empty());
        EXPECT_TRUE(outputs[0] == outputs[1]) << "the Win32 run saved another file than the headless run";
        EXPECT_EQ(boxes[1], boxes[0]);
        EXPECT_EQ(boxes[1].size(), 1u);
    }
}

// Whether the first window event that shows the window has it wholly outside a 1024×768 screen
// (Wine's screen without a display).
bool FirstSeenWhollyOffScreen(const Trace& trace)
{
    for (const TraceEntry& window : trace.Events("window")) {
        if (!window.Bool("visible"))
            continue;
        const long long left = window.Int("left"), top = window.Int("top");
        return left + window.Int("width") <= 0 || top + window.Int("height") <= 0 || left >= 1024
            || top >= 768;
    }
    return false;
}

TEST(ProgramOnWin32, WindowIsFirstSeenWhollyOffScreenFromEverySide)
{
    TempFolder folder, scratch;
    SavePhotoBitmap(folder / "small.bmp", 300, 200);
    for (const char* clock : {"10:15", "10:45", "09:00", "10:30"}) {
        SCOPED_TRACE(clock);
        ProgramRun run = DesktopRun("win32", {folder / "small.bmp"}, "ok");
        run.clock = clock;
        const ProgramResult result = RunProgram(run, scratch.Path());
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
        EXPECT_TRUE(FirstSeenWhollyOffScreen(result.trace));
        EXPECT_EQ(result.trace.Count("file"), 1u);
    }
}

TEST(ProgramOnWin32, RunThatFramesNothingEndsByItselfAfterItsOneBox)
{
    TempFolder folder, scratch;
    SavePhotoJpeg(folder / "holiday.tif", 80, 60);
    WriteBytes(folder / "noise.jpg", std::vector<std::uint8_t>(64, 0x5A));
    WriteBytes(folder / "empty.jpg", {});
    SavePhotoJpeg(folder / "taken.jpg", 80, 60);
    std::filesystem::create_directory(Utf8Path(folder / "Tessaro(OS9) ～ taken.jpg"));
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"a name of no format", folder / "holiday.tif"},
        {"a missing file", folder / "missing.jpg"},
        {"random bytes named .jpg", folder / "noise.jpg"},
        {"an empty .jpg, failing at its first draw", folder / "empty.jpg"},
        {"an output name that cannot be created", folder / "taken.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = FolderNames(folder.Path());
        // Answered after 3 s, as people take their time.
        ProgramRun run = DesktopRun("win32", {c.source}, "ok");
        run.answerDelayMs = 3000;
        const ProgramResult result = RunProgram(run, scratch.Path());
        run.backend = "headless";
        const ProgramResult headless = RunProgram(run, scratch.Path());

        EXPECT_EQ(result.exitStatus, 1) << result.errorOutput;
        EXPECT_EQ(Boxes(result.trace), Boxes(headless.trace));
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("kind"), "error");
        EXPECT_EQ(result.trace.Count("file"), 0u);
        ASSERT_EQ(result.trace.entries.back().Event(), "exit");
        // A tick or two of the real clock after the answer, not a scripted click 3 s later.
        EXPECT_LT(result.trace.entries.back().Time(), boxes[0].Time() + 1000);
        EXPECT_EQ(FolderNames(folder.Path()), before);
    }
}

TEST(ProgramOnWin32, SeveralPicturesAreSavedAsTheHeadlessRunSavesThemWithOneBox)
{
    TempFolder scratch;
    std::vector<std::uint8_t> outputs[2][2];
    std::vector<std::string> boxes[2];
    const char* backends[] = {"headless", "win32"};
    for (int i = 0; i < 2; ++i) {
        TempFolder folder;
        SavePhotoJpeg(folder / "a.jpg", 800, 600);
        SavePhotoBitmap(folder / "b.bmp", 300, 200);
        SavePhotoJpeg(folder / "c.tif", 80, 60);
        const ProgramResult result = RunProgram(
            DesktopRun(backends[i], {folder / "a.jpg", folder / "c.tif", folder / "b.bmp"}, "ok"),
            scratch.Path());
        EXPECT_EQ(result.exitStatus, 1) << backends[i] << ": " << result.errorOutput;
        EXPECT_EQ(result.trace.Count("file"), 2u) << backends[i];
        EXPECT_TRUE(FirstSeenWhollyOffScreen(result.trace)) << backends[i];
        outputs[i][0] = ReadBytes(folder.Path() / Utf8Path("Tessaro(OS9) ～ a.jpg"));
        outputs[i][1] = ReadBytes(folder.Path() / Utf8Path("Tessaro(OS9) ～ b.jpg"));
        boxes[i] = Boxes(result.trace);
    }
    EXPECT_FALSE(outputs[1][0].empty());
    EXPECT_TRUE(outputs[0][0] == outputs[1][0] && outputs[0][1] == outputs[1][1]);
    EXPECT_EQ(boxes[1], boxes[0]);
    EXPECT_EQ(boxes[1].size(), 1u);
}

TEST(ProgramOnWin32, WithoutAFileShowsBothBoxesAndOpensTheInformationPageOnceOnYes)
{
    StandInBrowser browser;
    if (!browser.Ready())
        GTEST_SKIP() << "a real browser would start: only Wine's can be stood in for";
    const struct {
        const char* how;
        const char* answers;
        std::size_t opened;
    } cases[] = {
        {"OK, then yes", "ok,yes", 1},
        {"both closed by their close box", "close,close", 0},
    };
    TempFolder scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const ProgramResult headless = RunProgram(DesktopRun("headless", {}, c.answers), scratch.Path());
        const ProgramResult result = RunProgram(DesktopRun("win32", {}, c.answers), scratch.Path());
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
        EXPECT_EQ(Boxes(result.trace), Boxes(headless.trace));
        ASSERT_EQ(result.trace.Count("box"), 2u);
        const auto opens = result.trace.Events("open");
        ASSERT_EQ(opens.size(), c.opened);
        if (c.opened) {
            // The page beside the program, opened by the shell as a file: the browser gets the
            // page's own file address, the query left behind.
            const std::string address = opens[0].Text("address");
            EXPECT_TRUE(address.starts_with("file:///")) << address;
            EXPECT_NE(address.find("/kelvane-info.html?pf=w&sn=kelvane"), std::string::npos) << address;
            const auto started = browser.Opened(1);
            ASSERT_EQ(started.size(), 1u);
            EXPECT_TRUE(started[0].starts_with("1\n")) << started[0];
            EXPECT_TRUE(started[0].ends_with("kelvane-info.html")) << started[0];
        }
    }
    // Neither the run that said no nor the headless runs started anything.
    EXPECT_EQ(browser.Opened(1).size(), 1u);
}

TEST(ProgramOnWin32, ClosingTheWindowDuringTheSlideEndsWithNothingSaved)
{
    TempFolder folder, scratch;
    SavePhotoJpeg(folder / "cat.jpg", 800, 600);
    // The scripted user would only answer the completion box, should the close come too late.
    ChildProcess program = StartProgram(DesktopRun("win32", {folder / "cat.jpg"}, "ok"), scratch.Path());
    ASSERT_TRUE(program.Started()) << program.Ending();
    // The window is found as soon as it shows, parked off screen, as the slide starts.
    HWND window = nullptr;
    for (int round = 0; round < 6000 && !window; ++round) {
        window = VisibleWindow(program.ProcessId());
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(window);
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);

    const ProgramResult result = FinishProgram(program, scratch.Path());
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_EQ(result.trace.Count("file"), 0u);
    EXPECT_EQ(result.trace.Count("box"), 0u);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string> {"cat.jpg"});
}

// The program's open box (the dialog class), once there is one.
HWND OpenBox(std::uint32_t processId)
{
    return VisibleWindowOfClass(processId, L"#32770");
}

// A point on the window's caption, left of its close box, once that point is on the screen.
std::optional<POINT> CaptionPointOnScreen(HWND window)
{
    RECT outer {};
    POINT client {0, 0};
    if (!::GetWindowRect(window, &outer) || !::ClientToScreen(window, &client))
        return std::nullopt;
    const POINT point {outer.left + (outer.right - outer.left) / 3, (outer.top + client.y) / 2};
    const int margin = 8;
    if (point.x < margin || point.y < margin || point.x >= ::GetSystemMetrics(SM_CXSCREEN) - margin
        || point.y >= ::GetSystemMetrics(SM_CYSCREEN) - margin)
        return std::nullopt;
    return point;
}

void SendMouseButton(DWORD flags)
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof input);
}

bool ThreadInSystemLoop(DWORD thread)
{
    GUITHREADINFO info {};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(thread, &info) && (info.flags & (GUI_INMOVESIZE | GUI_INMENUMODE));
}

template <typename Found> auto WaitFor(Found found, int milliseconds) -> decltype(found())
{
    for (int waited = 0; waited < milliseconds; waited += 5) {
        if (auto result = found())
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return found();
}

// The user presses a mouse button on the caption while the window slides in (the left one
// drags, the right one is the system menu's), holds it while the rest of the run goes on, and
// lets go once the completion box is up. The run must still end by itself once that box is
// answered, however the window was held.
TEST(ProgramOnWin32, RunEndsAfterItsBoxWhenTheCaptionWasHeldDuringTheSlide)
{
    const struct {
        const char* button;
        DWORD down, up;
    } buttons[] = {
        {"left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
        {"right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
    };
    TempFolder folder, scratch;
    SavePhotoJpeg(folder / "a.jpg", 800, 600);
    SavePhotoBitmap(folder / "b.bmp", 300, 200);
    SavePhotoJpeg(folder / "c.jpg", 640, 480);
    const std::vector<std::string> runs[]
        = {{folder / "a.jpg"}, {folder / "a.jpg", folder / "b.bmp", folder / "c.jpg"}};
    for (const auto& button : buttons) {
        for (const auto& pictures : runs) {
            SCOPED_TRACE(
                std::string(button.button) + " button, " + std::to_string(pictures.size()) + " picture(s)");
            ProgramRun run = DesktopRun("win32", pictures, "ok");
            run.answerDelayMs = 1500;
            ChildProcess program = StartProgram(run, scratch.Path());
            ASSERT_TRUE(program.Started()) << program.Ending();
            const HWND window = WaitFor([&] { return VisibleWindow(program.ProcessId()); }, 30'000);
            ASSERT_TRUE(window);
            const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
            const auto caption = WaitFor([&] { return CaptionPointOnScreen(window); }, 10'000);
            ASSERT_TRUE(caption);
            ::SetCursorPos(caption->x, caption->y);
            SendMouseButton(button.down);
            if (button.down == MOUSEEVENTF_LEFTDOWN)
                EXPECT_TRUE(WaitFor([&] { return ThreadInSystemLoop(thread); }, 2000)) << "no move loop";
            const HWND box = WaitFor([&] { return OpenBox(program.ProcessId()); }, 30'000);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            SendMouseButton(button.up);
            EXPECT_TRUE(box) << "no box while the caption was held";

            const std::optional<int> status = program.WaitAtMost(20'000);
            EXPECT_EQ(status, 0) << program.Ending();
            const ProgramResult result = FinishProgram(program, scratch.Path());
            const auto boxes = result.trace.Events("box");
            EXPECT_EQ(result.trace.Count("file"), pictures.size());
            ASSERT_FALSE(result.trace.entries.empty());
            EXPECT_EQ(result.trace.entries.back().Event(), "exit");
            // A tick or two after the answer.
            if (boxes.size() == 1)
                EXPECT_LT(result.trace.entries.back().Time(), boxes[0].Time() + 1000);
            else
                ADD_FAILURE() << boxes.size() << " boxes";
        }
    }
}

// With many files the closing box still fits the screen: it lists a few and counts the rest.
TEST(ProgramOnWin32, TheClosingBoxOfManyFilesFitsTheScreen)
{
    TempFolder folder, scratch;
    std::vector<std::string> arguments;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        SavePhotoJpeg(folder / name, 40, 30);
        arguments.push_back(folder / name);
    }
    for (int i = 0; i < 79; ++i) {
        arguments.push_back(folder / ("notes" + std::to_string(i) + ".txt"));
        WriteBytes(arguments.back(), {'x'});
    }
    // Nobody answers: the box stands until the test closes it.
    ProgramRun run = DesktopRun("win32", arguments, "");
    run.answers.reset();
    ChildProcess program = StartProgram(run, scratch.Path());
    ASSERT_TRUE(program.Started()) << program.Ending();
    const HWND box = WaitFor([&] { return OpenBox(program.ProcessId()); }, 60'000);
    ASSERT_TRUE(box);
    RECT outer {};
    ASSERT_TRUE(::GetWindowRect(box, &outer));
    EXPECT_GE(outer.top, 0);
    EXPECT_LE(outer.bottom, ::GetSystemMetrics(SM_CYSCREEN)) << "the box reaches past the screen's bottom";
    ::PostMessageW(box, WM_CLOSE, 0, 0);

    EXPECT_EQ(program.WaitAtMost(20'000), 1) << program.Ending();
    const ProgramResult result = FinishProgram(program, scratch.Path());
    ASSERT_EQ(result.trace.Count("box"), 1u);
    EXPECT_NE(result.trace.Events("box")[0].Text("text").find("(ほか 69 件)"), std::string::npos);
}

// The test's own windows' messages, as their program's loop would handle them.
void PumpTestMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void SendKey(WORD key)
{
    INPUT inputs[2] {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof inputs[0]);
}

// The user types into another program (an editor of the test's own) while the pictures slide in.
// The box that comes at the end can be found on the taskbar or over a shown window of the
// program, stays on top, and does not take the keys typed into the editor: an Enter there is a
// new line in the editor, and the box waits for its own answer.
TEST(ProgramOnWin32, BoxCanBeFoundAndLeavesTheKeysOfAnotherProgramAlone)
{
    TempFolder folder, scratch;
    SavePhotoJpeg(folder / "a.jpg", 320, 240);
    SavePhotoBitmap(folder / "b.bmp", 300, 200);
    const std::vector<std::string> runs[] = {{folder / "a.jpg"}, {folder / "a.jpg", folder / "b.bmp"}};
    for (const auto& pictures : runs) {
        SCOPED_TRACE(std::to_string(pictures.size()) + " picture(s)");
        const HWND editor = ::CreateWindowExW(0, L"EDIT", L"",
            WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 600, 500, 200, 100, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_TRUE(editor);
        ProgramRun run = DesktopRun("win32", pictures, "ok");
        run.answerDelayMs = 2500;
        ChildProcess program = StartProgram(run, scratch.Path());
        ASSERT_TRUE(program.Started()) << program.Ending();
        // Once the program's window is up, the user clicks into the editor; from then on the
        // editor keeps the foreground, and its messages are read here.
        ASSERT_TRUE(WaitFor([&] { return VisibleWindow(program.ProcessId()); }, 30'000));
        ::SetForegroundWindow(editor);
        ::SetFocus(editor);
        const HWND box = WaitFor(
            [&] {
                PumpTestMessages();
                return OpenBox(program.ProcessId());
            },
            30'000);
        ASSERT_TRUE(box);
        const HWND owner = ::GetWindow(box, GW_OWNER);
        const auto style = DWORD(::GetWindowLongPtrW(box, GWL_EXSTYLE));
        EXPECT_TRUE(owner ? ::IsWindowVisible(owner) != FALSE : (style & WS_EX_APPWINDOW) != 0);
        EXPECT_TRUE(style & WS_EX_TOPMOST);
        EXPECT_NE(::GetForegroundWindow(), box) << "the box took the foreground";

        // Still typing in the editor: clicked into again, since another test's program may have
        // come up in between on the same desktop.
        ::SetForegroundWindow(editor);
        ::SetFocus(editor);
        SendKey(VK_RETURN);
        for (int round = 0; round < 40; ++round) {
            PumpTestMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(::GetWindowTextLengthW(editor), 2) << "the Enter did not reach the editor";
        EXPECT_EQ(OpenBox(program.ProcessId()), box) << "the Enter answered the box";

        EXPECT_EQ(program.WaitAtMost(20'000), 0) << program.Ending();
        const ProgramResult result = FinishProgram(program, scratch.Path());
        EXPECT_EQ(result.trace.Count("file"), pictures.size());
        ::DestroyWindow(editor);
    }
}

TEST(ProgramOnWin32, ARunStartedDuringTheSlideHandsItsPicturesToTheFirstWhichFramesThemAll)
{
    TempFolder folder, scratch, laterScratch;
    SavePhotoJpeg(folder / "cat.jpg", 800, 600);
    SavePhotoBitmap(folder / "dog.bmp", 300, 200);
    // Scripted runs stand alone unless a channel is named for them.
    const std::string channel = "KELVANE_HAND_OVER=slide-"
        + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    ProgramRun first = DesktopRun("win32", {folder / "cat.jpg"}, "ok");
    first.environment.push_back(channel);
    ChildProcess program = StartProgram(first, scratch.Path());
    ASSERT_TRUE(program.Started()) << program.Ending();
    ASSERT_TRUE(WaitFor([&] { return VisibleWindow(program.ProcessId()); }, 30'000));
    // Started in the pictures' folder with a name relative to it, as Explorer starts it.
    ProgramRun later = DesktopRun("win32", {"dog.bmp"}, "ok");
    later.workingFolder = folder.Path();
    later.environment.push_back(channel);
    const ProgramResult handed = RunProgram(later, laterScratch.Path());
    EXPECT_EQ(handed.exitStatus, 0) << handed.errorOutput;
    EXPECT_TRUE(handed.trace.entries.empty()) << "the later run shows nothing";

    EXPECT_EQ(program.WaitAtMost(30'000), 0) << program.Ending();
    const ProgramResult result = FinishProgram(program, scratch.Path());
    EXPECT_EQ(result.trace.Count("handed-over"), 1u);
    EXPECT_EQ(result.trace.Count("file"), 2u);
    ASSERT_EQ(result.trace.Count("box"), 1u) << "one box for the whole run";
    const std::string text = result.trace.Events("box")[0].Text("text");
    for (const char* saved : {"Tessaro(OS9) ～ cat.jpg", "Tessaro(OS9) ～ dog.jpg"}) {
        EXPECT_NE(text.find(saved), std::string::npos) << text;
        EXPECT_TRUE(std::filesystem::exists(Utf8Path(folder / saved))) << saved;
    }
}
} // namespace
} // namespace kv
