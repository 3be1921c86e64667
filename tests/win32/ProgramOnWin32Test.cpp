// The whole program on the Win32 backend under Wine, started as a child process: the same file
// and the same boxes as the headless run, the information page offered without a file (its
// address opened once, by a stand-in browser), and a close during the slide saving nothing.
#include "platform/backend/Backend.h"
#include "platform/backend/win32/Win32Api.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "win32/StandInBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

using test::Trace;
using test::TraceEntry;

// A folder of the test's own under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        static int folders = 0;
        m_path = std::filesystem::temp_directory_path()
            / ("kelvane-win32-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++folders));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The built program, named by the build on Wine's drive Z:.
std::wstring ProgramPath()
{
    return std::filesystem::path(KELVANE_PROGRAM).wstring();
}

struct DesktopRun {
    const char* backend;
    std::vector<std::string> arguments;
    const char* answers;
};

struct ProgramResult {
    DWORD exitStatus = DWORD(-1);
    Trace trace;
    std::string errorOutput;
};

// Our environment without its KELVANE_ settings, then the run's.
std::wstring EnvironmentBlock(const std::vector<std::wstring>& settings)
{
    std::wstring block;
    const LPWCH inherited = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; *entry; entry += std::wcslen(entry) + 1)
        if (_wcsnicmp(entry, L"KELVANE_", 8) != 0)
            block.append(entry).push_back(L'\0');
    ::FreeEnvironmentStringsW(inherited);
    for (const auto& setting : settings)
        block.append(setting).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

class RunningProgram {
public:
    RunningProgram(const DesktopRun& run, const ScratchFolder& scratch)
        : m_tracePath(scratch / "trace.jsonl")
        , m_errorPath(scratch / "stderr.txt")
    {
        std::filesystem::remove(m_tracePath);
        const std::wstring environment = EnvironmentBlock({L"KELVANE_BACKEND=" + Wide(run.backend),
            L"KELVANE_CLOCK=10:15", L"KELVANE_ANSWERS=" + Wide(run.answers), L"KELVANE_ANSWER_DELAY_MS=300",
            L"KELVANE_TRACE=" + std::filesystem::path(m_tracePath).wstring()});
        std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
        for (const auto& argument : run.arguments)
            commandLine += L" \"" + std::filesystem::path(argument).wstring() + L"\"";

        SECURITY_ATTRIBUTES inheritable {sizeof inheritable, nullptr, TRUE};
        m_errorFile = ::CreateFileW(std::filesystem::path(m_errorPath).wstring().c_str(), GENERIC_WRITE,
            FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = m_errorFile;
        PROCESS_INFORMATION process {};
        m_started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
            CREATE_UNICODE_ENVIRONMENT, const_cast<wchar_t*>(environment.c_str()), nullptr, &startup,
            &process);
        EXPECT_TRUE(m_started) << "cannot start the program, error " << ::GetLastError();
        if (m_started) {
            ::CloseHandle(process.hThread);
            m_process = process.hProcess;
            m_processId = process.dwProcessId;
        }
    }

    ~RunningProgram()
    {
        if (m_process) {
            ::TerminateProcess(m_process, 99);
            ::CloseHandle(m_process);
        }
        if (m_errorFile != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_errorFile);
    }

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The program's visible form window, once there is one.
    HWND VisibleWindow() const
    {
        struct Search {
            DWORD processId;
            HWND found;
        } wanted {m_processId, nullptr};
        ::EnumWindows(
            [](HWND window, LPARAM argument) {
                auto& search = *reinterpret_cast<Search*>(argument);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                wchar_t className[32] = {};
                ::GetClassNameW(window, className, 32);
                if (owner == search.processId && std::wstring(className) == L"KelvaneForm"
                    && ::IsWindowVisible(window)) {
                    search.found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&wanted));
        return wanted.found;
    }

    ProgramResult Finish()
    {
        ProgramResult result;
        if (!m_process)
            return result;
        if (::WaitForSingleObject(m_process, 60000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program did not end within a minute";
            return result;
        }
        ::GetExitCodeProcess(m_process, &result.exitStatus);
        ::CloseHandle(m_process);
        m_process = nullptr;
        ::CloseHandle(m_errorFile);
        m_errorFile = INVALID_HANDLE_VALUE;
        result.trace = test::ReadTrace(m_tracePath);
        std::ifstream errors(m_errorPath, std::ios::binary);
        result.errorOutput.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
        return result;
    }

private:
    static std::wstring Wide(const char* text) { return std::filesystem::path(text).wstring(); }

    std::string m_tracePath;
    std::string m_errorPath;
    HANDLE m_errorFile = INVALID_HANDLE_VALUE;
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    bool m_started = false;
};

ProgramResult RunToEnd(const DesktopRun& run, const ScratchFolder& scratch)
{
    return RunningProgram(run, scratch).Finish();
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
        {"cat.jpg", [](const std::string& path, int w, int h) { test::SavePhotoJpeg(path, w, h); }, 800, 600},
        {"small.bmp", test::SavePhotoBitmap, 300, 200},
    };
    ScratchFolder scratch;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const char* backends[] = {"headless", "win32"};
        std::vector<std::uint8_t> outputs[2];
        std::vector<std::string> boxes[2];
        for (int i = 0; i < 2; ++i) {
            ScratchFolder folder;
            picture.save(folder / picture.name, picture.width, picture.height);
            const ProgramResult result = RunToEnd({backends[i], {folder / picture.name}, "ok"}, scratch);
            EXPECT_EQ(result.exitStatus, 0u) << backends[i] << ": " << result.errorOutput;
            const std::string stem = std::filesystem::path(picture.name).stem().string();
            outputs[i]
                = ReadBytes(folder.Path() / std::filesystem::u8path("Tessaro(OS9) ～ " + stem + ".jpg"));
            boxes[i] = Boxes(result.trace);
            ASSERT_EQ(result.trace.Count("file"), 1u) << backends[i];
        }
        EXPECT_FALSE(outputs[1].empty());
        EXPECT_TRUE(outputs[0] == outputs[1]) << "the Win32 run saved another file than the headless run";
        EXPECT_EQ(boxes[1], boxes[0]);
        EXPECT_EQ(boxes[1].size(), 1u);
    }
}

TEST(ProgramOnWin32, WithoutAFileShowsBothBoxesAndOpensTheInformationPageOnceOnYes)
{
    test::StandInBrowser browser;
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
    ScratchFolder scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const ProgramResult headless = RunToEnd({"headless", {}, c.answers}, scratch);
        const ProgramResult result = RunToEnd({"win32", {}, c.answers}, scratch);
        EXPECT_EQ(result.exitStatus, 0u) << result.errorOutput;
        EXPECT_EQ(Boxes(result.trace), Boxes(headless.trace));
        ASSERT_EQ(result.trace.Count("box"), 2u);
        const auto opens = result.trace.Events("open");
        ASSERT_EQ(opens.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(browser.Opened(1), std::vector<std::string> {"1\n" + opens[0].Text("address")});
        }
    }
    // Neither the run that said no nor the headless runs started anything.
    EXPECT_EQ(browser.Opened(1).size(), 1u);
}

TEST(ProgramOnWin32, ClosingTheWindowDuringTheSlideEndsWithNothingSaved)
{
    ScratchFolder folder, scratch;
    test::SavePhotoJpeg(folder / "cat.jpg", 800, 600);
    // The scripted user would only answer the completion box, should the close come too late.
    RunningProgram program({"win32", {folder / "cat.jpg"}, "ok"}, scratch);
    // The window is found as soon as it is shown at its parking place, before the slide starts.
    HWND window = nullptr;
    for (int round = 0; round < 6000 && !window; ++round) {
        window = program.VisibleWindow();
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(window);
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);

    const ProgramResult result = program.Finish();
    EXPECT_EQ(result.exitStatus, 0u) << result.errorOutput;
    EXPECT_EQ(result.trace.Count("file"), 0u);
    EXPECT_EQ(result.trace.Count("box"), 0u);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string> {"cat.jpg"});
}

} // namespace
} // namespace kv
