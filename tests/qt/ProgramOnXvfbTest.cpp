// The whole program on the Qt backend, on the test program's Xvfb screen: the saved file is the
// headless run's to the byte, the no-file prompt's boxes, closing the window during the slide,
// and asking for the desktop without a display.
#include "qt/XvfbServer.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"

#include "platform/backend/Backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv {
namespace {

using test::TempFolder;

// Starts the real program as a child process with a hand-built environment and judges it by its
// exit status, its trace, its error output and the files it leaves. A DesktopRun describes one
// start, RunningProgram forks and executes it, and Finish waits for the end and gathers a
// ProgramResult. RunToEnd does both in one go, while the closing test keeps the program running so
// that it can act on its window. The trace and error files have fixed names in the scratch folder,
// so runs sharing that folder must follow one another.
struct ProgramResult {
    int exitStatus = -1; // -1 when the program did not exit normally
    test::Trace trace;
    std::string errorOutput;
};

struct DesktopRun {
    std::string backend = "qt";
    std::vector<std::string> arguments;
    std::optional<std::string> answers;
    bool display = true;
    std::optional<std::string> path; // PATH, when not the test's own
    std::vector<std::string> environment; // more NAME=VALUE settings
    std::optional<std::string> workingFolder;
};

// Starts arguments[0] with exactly `environment`; `inChild` prepares the child first (false: the
// child ends with status 126). The child's id.
template <typename Prepare>
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, Prepare inChild)
{
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!inChild())
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// A child run of the program with an explicit environment; Finish() collects what it left.
class RunningProgram {
public:
    RunningProgram(const DesktopRun& run, const TempFolder& scratch)
        : m_tracePath(scratch / "trace.jsonl")
        , m_errorPath(scratch / "stderr.txt")
    {
        std::vector<std::string> environment = {
            "KELVANE_BACKEND=" + run.backend,
            "KELVANE_CLOCK=10:15",
            "KELVANE_SCREEN=" + std::to_string(test::XvfbServer::ScreenWidth) + "x"
                + std::to_string(test::XvfbServer::ScreenHeight),
            "KELVANE_TRACE=" + m_tracePath,
            "KELVANE_ANSWER_DELAY_MS=50",
        };
        if (run.answers)
            environment.push_back("KELVANE_ANSWERS=" + *run.answers);
        const auto setByRun = [&run](const std::string& name) {
            for (const std::string& setting : run.environment)
                if (setting.starts_with(name + "="))
                    return true;
            return false;
        };
        for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name);
                value && !(run.path && name == std::string("PATH")) && !setByRun(name))
                environment.push_back(std::string(name) + "=" + value);
        if (run.path)
            environment.push_back("PATH=" + *run.path);
        if (const char* display = std::getenv("DISPLAY"); display && run.display)
            environment.push_back(std::string("DISPLAY=") + display);
        environment.insert(environment.end(), run.environment.begin(), run.environment.end());

        std::vector<std::string> arguments = {KELVANE_PROGRAM};
        arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
        m_pid = Spawn(arguments, environment, [&] {
            const int error = ::open(m_errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return error >= 0 && ::dup2(error, STDERR_FILENO) >= 0
                && !(run.workingFolder && ::chdir(run.workingFolder->c_str()) != 0);
        });
    }

    // Blocks until the program has ended. Call it once per run, since it reaps the child.
    ProgramResult Finish()
    {
        ProgramResult result;
        int status = 0;
        // A guard against a run that never ends, far beyond any normal run; not a timing check.
        for (int round = 0; round < 12000 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++round)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Zero means the child is still running after 12000 waits of 10 ms, about two minutes. If
        // the loop has already reaped it, this call returns -1 and the branch is skipped.
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            // Records the failure without leaving the function, so the trace and error output are
            // still collected.
            ADD_FAILURE() << "the program did not end";
        }
        // A program ended by a signal, including the kill above, keeps the exit status -1.
        if (WIFEXITED(status))
            result.exitStatus = WEXITSTATUS(status);
        // A run that could not start its backend has no clock to stamp a trace with.
        if (std::filesystem::exists(m_tracePath))
            result.trace = test::ReadTrace(m_tracePath);
        std::ifstream errorFile(m_errorPath, std::ios::binary);
        result.errorOutput.assign(
            std::istreambuf_iterator<char>(errorFile), std::istreambuf_iterator<char>());
        return result;
    }

private:
    std::string m_tracePath;
    std::string m_errorPath;
    pid_t m_pid = -1;
};

// The child has ended when this returns, so the next run can use the same scratch folder.
ProgramResult RunToEnd(const DesktopRun& run, const TempFolder& scratch)
{
    return RunningProgram(run, scratch).Finish();
}

// The mapped window with this caption, waited for (a bounded while) until the program shows it.
std::optional<xcb_window_t> AwaitWindow(test::XClient& screen, const std::string& caption)
{
    std::optional<xcb_window_t> window;
    for (int round = 0; round < 6000 && !window; ++round) {
        window = screen.FindWindow(caption);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return window;
}

class ProgramOnXvfbTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::SharedXvfbRunning())
            GTEST_SKIP() << "Xvfb is not installed";
    }

    // Kept apart from the folder with the pictures, so that a listing of that folder shows just
    // the picture and what the program saved.
    TempFolder scratch;
};

TEST_F(ProgramOnXvfbTest, SavesTheSameFileAsTheHeadlessRun)
{
    const struct {
        const char* name;
        void (*save)(const std::string&, int, int);
        int width, height;
    } pictures[] = {
        {"cat.jpg", [](const std::string& path, int w, int h) { test::SavePhotoJpeg(path, w, h); }, 800, 600},
        {"small.bmp", test::SavePhotoBitmap, 300, 200},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        std::vector<std::uint8_t> outputs[3];
        const char* backends[] = {"headless", "qt", "qt"};
        // The last on a desktop at 200 %: shown at twice the size, saved at 1:1 all the same.
        const std::vector<std::string> scales[] = {{}, {}, {"QT_SCALE_FACTOR=2"}};
        for (int i = 0; i < 3; ++i) {
            TempFolder folder;
            picture.save(folder / picture.name, picture.width, picture.height);
            const ProgramResult result = RunToEnd({.backend = backends[i],
                                                      .arguments = {folder / picture.name},
                                                      .answers = "ok",
                                                      .environment = scales[i]},
                scratch);
            EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
            const std::string output = std::string("Tessaro(OS9) ～ ") + picture.name;
            outputs[i] = test::ReadBytes(folder.Path() / (output.substr(0, output.rfind('.')) + ".jpg"));
            ASSERT_EQ(result.trace.Count("box"), 1u) << backends[i];
            EXPECT_EQ(result.trace.Events("box")[0].Int("answer"), 1);
        }
        EXPECT_FALSE(outputs[1].empty());
        EXPECT_TRUE(outputs[0] == outputs[1]) << "the desktop run saved another file than the headless run";
        EXPECT_TRUE(outputs[0] == outputs[2])
            << "the scaled desktop run saved another file than the headless run";
    }
}

TEST_F(ProgramOnXvfbTest, WithoutAFileShowsBothBoxesAndEnds)
{
    // The answers are used up in order, the first for the prompt and the second for the question:
    // "ok,no" is traced as 1 and then 7.
    const struct {
        const char* how;
        const char* answers;
        int promptAnswer, questionAnswer;
    } cases[] = {
        {"OK, then no", "ok,no", 1, 7},
        {"both closed by their close box", "close,close", BoxClosedResult, BoxClosedResult},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const ProgramResult result = RunToEnd({"qt", {}, c.answers}, scratch);
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].Text("kind"), "message");
        EXPECT_EQ(boxes[0].Text("caption"), "Kelvane");
        EXPECT_EQ(boxes[0].Int("answer"), c.promptAnswer);
        EXPECT_EQ(boxes[1].Text("kind"), "confirm");
        EXPECT_EQ(boxes[1].Text("caption"), "確認");
        EXPECT_EQ(boxes[1].Int("answer"), c.questionAnswer);
        // No picture was opened, yet the program still left through its traced exit.
        EXPECT_EQ(result.trace.Count("open"), 0u);
        EXPECT_EQ(result.trace.Count("exit"), 1u);
    }
}

// A desktop without any opener for the page: the user is told where the page is.
TEST_F(ProgramOnXvfbTest, WhenNoOpenerCanOpenThePageABoxGivesItsPath)
{
    TempFolder emptyPath;
    DesktopRun run {"qt", {}, "ok,yes,ok"};
    run.path = emptyPath.Path().string();
    const ProgramResult result = RunToEnd(run, scratch);

    EXPECT_EQ(result.exitStatus, 1) << result.errorOutput;
    const auto boxes = result.trace.Events("box");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(result.trace.Count("open"), 1u);
    EXPECT_EQ(boxes[2].Text("kind"), "error");
    const std::string text = boxes[2].Text("text");
    EXPECT_TRUE(text.starts_with("インフォメーションのページを開けませんでした。ブラウザーで /")) << text;
    EXPECT_NE(text.find("/kelvane-info.html を開いてください."), std::string::npos) << text;
}

TEST_F(ProgramOnXvfbTest, ClosingTheWindowDuringTheSlideEndsWithNothingSaved)
{
    TempFolder folder;
    test::SavePhotoJpeg(folder / "cat.jpg", 800, 600);
    // The scripted user would only answer the completion box, should the close come too late.
    RunningProgram program({"qt", {folder / "cat.jpg"}, "ok"}, scratch);
    test::XClient screen;
    ASSERT_TRUE(screen.Connected());
    // The window is found as soon as it is shown at its parking place, before the slide starts.
    const std::optional<xcb_window_t> window = AwaitWindow(screen, "Kelvane！");
    ASSERT_TRUE(window.has_value());
    screen.SendCloseRequest(*window);

    const ProgramResult result = program.Finish();
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_EQ(result.trace.Count("file"), 0u);
    EXPECT_EQ(result.trace.Count("box"), 0u);
    EXPECT_EQ(test::FolderNames(folder.Path()), std::vector<std::string> {"cat.jpg"});
}

TEST_F(ProgramOnXvfbTest, ARunStartedDuringTheSlideHandsItsPicturesToTheFirstWhichFramesThemAll)
{
    TempFolder folder, runtime, laterScratch;
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
    test::SavePhotoJpeg(folder / "cat.jpg", 800, 600);
    test::SavePhotoBitmap(folder / "dog.bmp", 300, 200);
    test::SavePhotoBitmap(folder / "owl.bmp", 200, 300);
    // Scripted runs stand alone unless a channel is named for them.
    const std::vector<std::string> channel
        = {"KELVANE_HAND_OVER=slide", "XDG_RUNTIME_DIR=" + runtime.Path().string()};
    RunningProgram first(
        {.arguments = {folder / "cat.jpg"}, .answers = "ok", .environment = channel}, scratch);
    test::XClient screen;
    ASSERT_TRUE(screen.Connected());
    ASSERT_TRUE(AwaitWindow(screen, "Kelvane！").has_value());
    // Started elsewhere with names relative to its own folder, as a file manager starts it.
    const ProgramResult later = RunToEnd({.arguments = {"dog.bmp", "owl.bmp"},
                                             .answers = "ok",
                                             .environment = channel,
                                             .workingFolder = folder.Path().string()},
        laterScratch);
    EXPECT_EQ(later.exitStatus, 0) << later.errorOutput;
    EXPECT_EQ(later.trace.Count("window"), 0u) << "the later run shows nothing";
    EXPECT_EQ(later.errorOutput, "");

    const ProgramResult result = first.Finish();
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_EQ(result.trace.Count("handed-over"), 1u);
    EXPECT_EQ(result.trace.Count("file"), 3u);
    ASSERT_EQ(result.trace.Count("box"), 1u) << "one box for the whole run";
    const std::string text = result.trace.Events("box")[0].Text("text");
    for (const char* saved :
        {"Tessaro(OS9) ～ cat.jpg", "Tessaro(OS9) ～ dog.jpg", "Tessaro(OS9) ～ owl.jpg"}) {
        EXPECT_NE(text.find(saved), std::string::npos) << text;
        EXPECT_TRUE(std::filesystem::exists(folder / saved)) << saved;
    }
    EXPECT_LT(text.find("cat.jpg"), text.find("dog.jpg")) << "the first run's own picture comes first";
}

// With many files, the closing box still fits the screen: it lists a few and counts the rest.
TEST_F(ProgramOnXvfbTest, TheClosingBoxOfManyFilesFitsTheScreen)
{
    TempFolder folder;
    std::vector<std::string> arguments;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        test::SavePhotoJpeg(folder / name, 40, 30);
        arguments.push_back(folder / name);
    }
    for (int i = 0; i < 79; ++i) {
        arguments.push_back(folder / ("notes" + std::to_string(i) + ".txt"));
        std::ofstream(arguments.back()) << "x";
    }
    // Nobody answers: the box stands until the test closes it.
    RunningProgram program({"qt", arguments, std::nullopt}, scratch);
    test::XClient screen;
    ASSERT_TRUE(screen.Connected());
    const std::optional<xcb_window_t> box = AwaitWindow(screen, "Kelvane");
    ASSERT_TRUE(box.has_value());
    const auto [left, top, width, height] = screen.Geometry(*box);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + height, test::XvfbServer::ScreenHeight) << "the box reaches past the screen's bottom";
    EXPECT_LE(left + width, test::XvfbServer::ScreenWidth);
    screen.SendCloseRequest(*box);

    const ProgramResult result = program.Finish();
    EXPECT_EQ(result.exitStatus, 1) << result.errorOutput;
    ASSERT_EQ(result.trace.Count("box"), 1u);
    EXPECT_NE(result.trace.Events("box")[0].Text("text").find("(ほか 69 件)"), std::string::npos);
}

TEST(ProgramWithoutDisplayTest, AskingForTheDesktopWithoutADisplayExitsOneWithAMessage)
{
    // This test has no fixture, so it makes its own folder and also runs where Xvfb is not
    // installed.
    TempFolder scratch;
    const ProgramResult result = RunToEnd({"qt", {}, "ok,no", false}, scratch);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errorOutput.find("desktop backend cannot start"), std::string::npos)
        << result.errorOutput;
    // The scripted answers must stay unused: the program gives up before it shows a box.
    EXPECT_EQ(result.trace.Count("box"), 0u);
}

// A Wayland compositor without XWayland (weston's headless backend) on a socket of its own, for
// as long as this stands.
class WestonServer {
public:
    explicit WestonServer(const TempFolder& runtime)
        : m_socket("kelvane-test-" + std::to_string(::getpid()))
    {
        const std::string program = "/usr/bin/weston";
        if (::access(program.c_str(), X_OK) != 0)
            return;
        std::vector<std::string> arguments
            = {program, "--backend=headless-backend.so", "--socket=" + m_socket, "--width=1024",
                "--height=768", "--idle-time=0", "--no-config", "--log=" + (runtime / "weston.log")};
        std::vector<std::string> environment
            = {"XDG_RUNTIME_DIR=" + runtime.Path().string(), "PATH=/usr/bin:/bin"};
        m_pid = Spawn(arguments, environment, [] { return true; });
        // Ready once its socket is there (a bounded wait, not a timing check).
        for (int round = 0; round < 1000 && !std::filesystem::exists(runtime / m_socket); ++round)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_running = std::filesystem::exists(runtime / m_socket);
    }
    ~WestonServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    bool Running() const { return m_running; }
    const std::string& Socket() const { return m_socket; }

private:
    std::string m_socket;
    pid_t m_pid = -1;
    bool m_running = false;
};

TEST(ProgramOnWaylandTest, WithoutXWaylandTheWindowAndBoxesAppearThroughQtsWaylandPlatform)
{
    TempFolder runtime, folder, scratch;
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
    const WestonServer weston(runtime);
    if (!weston.Running())
        GTEST_SKIP() << "weston is not installed";
    test::SavePhotoJpeg(folder / "cat.jpg", 800, 600);
    std::vector<std::string> wayland
        = {"WAYLAND_DISPLAY=" + weston.Socket(), "XDG_RUNTIME_DIR=" + runtime.Path().string()};
    // Qt's Wayland libraries have no frame pointers: a sanitizer build must unwind them fully to
    // tell their own leaks (scripts/lsan-suppressions.txt) from ours.
    if (const char* leaks = std::getenv("LSAN_OPTIONS"))
        wayland.push_back(std::string("LSAN_OPTIONS=") + leaks + ":fast_unwind_on_malloc=0");
    // The desktop asked for by name: a run that could not start it would end with status 1.
    for (const char* backend : {"qt", "auto"}) {
        SCOPED_TRACE(backend);
        const ProgramResult result = RunToEnd({.backend = backend,
                                                  .arguments = {folder / "cat.jpg"},
                                                  .answers = "ok",
                                                  .display = false,
                                                  .environment = wayland},
            scratch);
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
        EXPECT_EQ(result.errorOutput.find("headless"), std::string::npos) << result.errorOutput;
        ASSERT_EQ(result.trace.Count("box"), 1u);
        EXPECT_EQ(result.trace.Events("box")[0].Int("answer"), 1);
        EXPECT_EQ(result.trace.Count("file"), 1u);
    }
    // The same bytes as a headless run's.
    const auto onWayland = test::ReadBytes(folder.Path() / "Tessaro(OS9) ～ cat.jpg");
    std::filesystem::remove(folder.Path() / "Tessaro(OS9) ～ cat.jpg");
    ASSERT_EQ(RunToEnd({"headless", {folder / "cat.jpg"}, "ok"}, scratch).exitStatus, 0);
    EXPECT_TRUE(test::ReadBytes(folder.Path() / "Tessaro(OS9) ～ cat.jpg") == onWayland);
}

} // namespace
} // namespace kv
