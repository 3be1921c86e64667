// The Qt backend module on a private Xvfb screen: loading it, windows shown 1:1 where they are
// put (off screen too), close boxes, and message boxes answered by script and by their close box.
#include "qt/XvfbServer.h"
#include "support/PumpBackend.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include "platform/backend/Backend.h"
#include "platform/backend/QtBackendEntry.h"
#include "platform/services/BackendFactory.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace kv {
namespace {

// Returns null when the module does not load or lacks the entry symbol. The static handle is set
// on the first call, so a failed load is not retried later in the same process, and later calls
// just look the symbol up again.
QtBackendEntry LoadEntry()
{
    // Loaded once and never unloaded, as the program does.
    static void* const module = dlopen(KELVANE_QT_MODULE, RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<QtBackendEntry>(dlsym(module, QtBackendEntryName)) : nullptr;
}

// Null has two causes here: the module did not load, which leaves error untouched, or the entry
// refused and returned null. The entry is handed a real string even when the caller gives none.
std::unique_ptr<Backend> CreateBackend(std::string* error = nullptr)
{
    std::string ignored;
    const QtBackendEntry entry = LoadEntry();
    return entry ? std::unique_ptr<Backend>(entry(error ? error : &ignored)) : nullptr;
}

// A picture in which every pixel of a window up to 256 wide differs from its neighbours.
std::vector<std::uint32_t> Pattern(int width, int height, std::uint32_t seed)
{
    // Column goes into bits 16 to 23, three times the row into bits 8 to 15, the seed into the low
    // byte: x = 5, y = 2, seed = 7 gives 0x050607. Rows above 85 would spill into the column's
    // bits. The mask keeps the top byte zero, so the values compare directly with what is grabbed
    // from the screen.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)]
                = (std::uint32_t(x) << 16 | std::uint32_t(y * 3) << 8 | seed) & 0xFFFFFF;
    return pixels;
}

// A confirmation box that nobody answers, and its native window once it is shown.
struct StandingBox {
    BoxId box;
    // Empty when the window did not appear while the backend was being pumped, so it must be
    // checked before it is dereferenced.
    std::optional<xcb_window_t> native;
};

class QtBackendTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Checked before Xvfb, so a module that does not load is a failure even on a machine where
        // the rest would be skipped.
        ASSERT_NE(LoadEntry(), nullptr) << dlerror();
        if (!test::SharedXvfbRunning())
            GTEST_SKIP() << "Xvfb is not installed";
        m_environment.Set("KELVANE_ANSWER_DELAY_MS", "50");
    }

    // The Qt desktop, with the scripted user in front of it when KELVANE_ANSWERS is set, as the
    // program has it.
    std::unique_ptr<Backend> Start()
    {
        // Creation is checked with EXPECT because a fatal assertion cannot be used in a function
        // that returns a value. Tests therefore assert on the returned pointer themselves, and set
        // their own variables before calling this.
        std::string error;
        auto backend = CreateBackend(&error);
        EXPECT_NE(backend, nullptr) << error;
        return WithScriptedUserFromSettings(std::move(backend));
    }

    static StandingBox OpenStandingBox(Backend& backend, test::XClient& screen);

    // Gives the result of the button or close box that ended the given box. Other events taken on
    // the way are dropped, and there is no time limit, so something must be due to answer the box:
    // the script, a close request or PressBoxButton.
    static int WaitForBoxAnswer(Backend& backend, BoxId box)
    {
        for (;;) {
            backend.WaitUntil(-1);
            for (const BackendEvent& event : backend.TakeEvents())
                if (event.kind == BackendEvent::Kind::BoxAnswered && event.box == box)
                    return event.result;
        }
    }

    test::ScopedEnvironment m_environment;
};

// Uses no fixture, as it needs no X server and so also runs where Xvfb is not installed.
TEST(QtBackendEntryTest, ReportsAMissingDisplayInsteadOfAborting)
{
    const struct {
        const char* fault;
        const char* display;
    } cases[] = {
        {"DISPLAY unset", nullptr},
        {"no server on the display", ":9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        test::ScopedEnvironment environment;
        // Left set, it could lead Qt to a running Wayland session, and the backend would then find
        // a display after all.
        environment.Unset("WAYLAND_DISPLAY");
        if (c.display)
            environment.Set("DISPLAY", c.display);
        else
            environment.Unset("DISPLAY");
        std::string error;
        EXPECT_EQ(CreateBackend(&error), nullptr);
        // Tells the two kinds of null apart: a module that failed to load would leave the string
        // empty and fail here. The search is case sensitive.
        EXPECT_NE(error.find("display"), std::string::npos) << error;
    }
}

TEST_F(QtBackendTest, ReportsTheScreenSizeInScreenPixels)
{
    // The virtual screen's setting is for the headless backend: the desktop measures its screen.
    m_environment.Set("KELVANE_SCREEN", "640x480");
    auto backend = Start();
    ASSERT_TRUE(backend);
    const ScreenSize screen = backend->PrimaryScreenSize();
    EXPECT_EQ(screen.width, test::XvfbServer::ScreenWidth);
    EXPECT_EQ(screen.height, test::XvfbServer::ScreenHeight);
}

TEST_F(QtBackendTest, AtTheDesktopsScaleEachPresentedPixelIsASharpSquareAndTheEnvironmentStays)
{
    // A desktop at 200 %, as KDE tells Qt programs; and what a browser started later would inherit.
    m_environment.Set("QT_QPA_PLATFORM", "wayland").Set("QT_SCALE_FACTOR", "2");
    auto backend = Start();
    ASSERT_TRUE(backend);
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland");
    EXPECT_STREQ(std::getenv("QT_SCALE_FACTOR"), "2");
    // The backend measures in the desktop's logical pixels.
    EXPECT_EQ(backend->PrimaryScreenSize().width, test::XvfbServer::ScreenWidth / 2);
    EXPECT_EQ(backend->PrimaryScreenSize().height, test::XvfbServer::ScreenHeight / 2);

    // Logical units: at scale 2 the window covers 48 x 32 screen pixels starting at (200, 160),
    // which is the area grabbed below.
    constexpr int width = 24, height = 16, left = 100, top = 80;
    const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, width, height);
    backend->MoveWindow(window, left, top);
    backend->SetWindowVisible(window, true);
    const auto pixels = Pattern(width, height, 7);
    backend->PresentClient(window, {pixels.data(), width, height, width});
    // Doubles the picture in both directions by integer division. Screen pixel (3, 5) comes from
    // row 5 / 2 = 2 and column 3 / 2 = 1, index 2 * 24 + 1 = 49. Smoothing between neighbours
    // would give other values and fail the exact comparison.
    std::vector<std::uint32_t> expected;
    for (int y = 0; y < 2 * height; ++y)
        for (int x = 0; x < 2 * width; ++x)
            expected.push_back(pixels[std::size_t(y / 2 * width + x / 2)]);
    test::XClient screen;
    ASSERT_TRUE(screen.Connected());
    // Drawing reaches the X server only as the backend handles its events, so the grab is repeated
    // while it is pumped instead of being done once.
    EXPECT_TRUE(test::PumpBackend(*backend, [&] {
        return screen.Grab(2 * left, 2 * top, 2 * width, 2 * height) == expected;
    })) << "not each pixel a sharp 2 x 2 square where the window stands";
    backend->DestroyNativeWindow(window);
}

TEST_F(QtBackendTest, ShowsPresentedPixelsOneToOneWhereverTheWindowIs)
{
    auto backend = Start();
    ASSERT_TRUE(backend);
    constexpr int width = 64, height = 48;
    const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, width, height);
    // Without a window manager the window has no frame: the client area is the whole window.
    const FrameMargins frame = backend->WindowFrameMargins(window);
    // One sum checks the four margins together, which works as long as none is negative.
    EXPECT_EQ(frame.left + frame.top + frame.right + frame.bottom, 0);
    backend->SetWindowVisible(window, true);

    // The second case leaves 64 - 20 = 44 columns visible, the third 24 columns and 28 rows. The
    // same window is moved through the cases in turn.
    const struct {
        const char* where;
        int left, top;
    } cases[] = {
        {"on screen", 100, 80},
        {"partly off the left edge", -20, 80},
        {"partly off the right and bottom edges", test::XvfbServer::ScreenWidth - 24,
            test::XvfbServer::ScreenHeight - 28},
    };
    test::XClient screen;
    ASSERT_TRUE(screen.Connected());
    // A new seed for each case changes the low byte of the pixels, so a picture left over from the
    // previous position cannot pass for the new one.
    std::uint32_t seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto pixels = Pattern(width, height, ++seed);
        backend->MoveWindow(window, c.left, c.top);
        backend->PresentClient(window, {pixels.data(), width, height, width});
        // The part of the client area that lies on the screen.
        const int left = std::max(c.left, 0), top = std::max(c.top, 0);
        const int right = std::min(c.left + width, test::XvfbServer::ScreenWidth);
        const int bottom = std::min(c.top + height, test::XvfbServer::ScreenHeight);
        // Screen coordinates are turned back into picture coordinates. With c.left = -20 the first
        // visible column, x = 0, is picture column 20, so the cut must fall on the hidden side and
        // not shift or squeeze the picture.
        std::vector<std::uint32_t> expected;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                expected.push_back(pixels[std::size_t((y - c.top) * width + (x - c.left))]);
        // Declared outside the condition so that the last grab is still there for the failure
        // message. The message prints 0 for an empty grab.
        std::vector<std::uint32_t> shown;
        const bool matched = test::PumpBackend(*backend, [&] {
            shown = screen.Grab(left, top, right - left, bottom - top);
            return shown == expected;
        });
        EXPECT_TRUE(matched) << "first pixel shown " << std::hex << (shown.empty() ? 0 : shown[0])
                             << ", expected " << expected[0];
    }
    backend->DestroyNativeWindow(window);
}

TEST_F(QtBackendTest, WhenGnomeShowsNoAnimationsTheWindowStandsCentredWhateverTheMoves)
{
    // The user's GNOME settings, as GSettings' key-file store keeps them.
    test::TempFolder config;
    // The folders have to exist first, because opening an output stream does not create them. The
    // temporary stream below is closed at the end of its statement, so the file is complete before
    // the backend starts.
    std::filesystem::create_directories(config.Path() / "glib-2.0/settings");
    std::ofstream(config.Path() / "glib-2.0/settings/keyfile")
        << "[org/gnome/desktop/interface]\nenable-animations=false\n";
    // Points GSettings at the file just written instead of the settings of whoever runs the tests.
    // It has to be in place before the backend is started.
    m_environment.Set("GSETTINGS_BACKEND", "keyfile").Set("XDG_CONFIG_HOME", config.Path().string());
    auto backend = Start();
    ASSERT_TRUE(backend);
    constexpr int width = 64, height = 48;
    // Created at 20 x 20 and resized to 64 x 48 afterwards, so the centre must be worked out from
    // the later size.
    const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, 20, 20);
    backend->MoveWindow(window, -500, 10); // parked off screen, as a slide starts
    backend->SetClientSize(window, width, height);
    backend->SetWindowVisible(window, true);
    test::XClient screen;
    ASSERT_TRUE(screen.Connected());
    // Without a window manager there is no frame: the client area is the whole window.
    const int left = (test::XvfbServer::ScreenWidth - width) / 2;
    const int top = (test::XvfbServer::ScreenHeight - height) / 2;
    std::uint32_t seed = 0;
    // At -300 and -100 a window 64 wide would be wholly off screen, and at 40 it would be on
    // screen but near the top left. In each case the picture must still turn up at the centre.
    for (const int moveLeft : {-300, -100, 40}) {
        SCOPED_TRACE(moveLeft);
        backend->MoveWindow(window, moveLeft, 10);
        const auto pixels = Pattern(width, height, ++seed);
        backend->PresentClient(window, {pixels.data(), width, height, width});
        EXPECT_TRUE(
            test::PumpBackend(*backend, [&] { return screen.Grab(left, top, width, height) == pixels; }));
    }
    backend->DestroyNativeWindow(window);
}

TEST_F(QtBackendTest, CloseBoxAsksThePlatformAndLeavesTheWindowStanding)
{
    auto backend = Start();
    ASSERT_TRUE(backend);
    const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    backend->MoveWindow(window, 10, 10);
    backend->SetWindowVisible(window, true);
    test::XClient screen;
    std::optional<xcb_window_t> native;
    // The condition stores the window it finds in native, so a true result also means that native
    // can be dereferenced below.
    ASSERT_TRUE(
        test::PumpBackend(*backend, [&] { return (native = screen.FindWindow("Kelvane！")).has_value(); }));

    screen.SendCloseRequest(*native);
    backend->WaitUntil(-1);
    const auto events = backend->TakeEvents();
    // Exactly one event: anything reported for moving or showing the window would fail here too.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, BackendEvent::Kind::CloseRequested);
    EXPECT_EQ(events[0].window, window);
    // The platform decides what closing does; the backend itself hides nothing.
    backend->WaitUntil(backend->NowMs() + 50);
    // The 50 ms wait before this gives a hide, if the backend had asked for one, time to reach the
    // X server.
    EXPECT_TRUE(screen.FindWindow("Kelvane！").has_value());
}

TEST_F(QtBackendTest, WaitReturnsAtTheDeadlineWhenNothingHappens)
{
    auto backend = Start();
    ASSERT_TRUE(backend);
    const std::int64_t deadline = backend->NowMs() + 30;
    backend->WaitUntil(deadline);
    // Checks only that the wait does not end early. There is no upper limit, so a slow machine
    // does not fail the test.
    EXPECT_GE(backend->NowMs(), deadline);
    EXPECT_TRUE(backend->TakeEvents().empty());
}

// The buttons give 6 and 7. The closing 0 and 1 are the positions of the default and the cancel
// button: the scripted test below gets 6 when it falls back to the default and 7 when it falls
// back to cancel.
BoxRequest Confirmation()
{
    return {BoxKind::Confirm, "確認", "インフォメーションを参照しますか？", BoxIcon::Question,
        {{"はい(&Y)", 6}, {"いいえ(&N)", 7}}, 0, 1};
}

// Its one button gives 1 and is both the default and the cancel button.
BoxRequest Message()
{
    return {BoxKind::Message, "Kelvane", "テスト", BoxIcon::None, {{"OK", 1}}, 0, 0};
}

TEST_F(QtBackendTest, ScriptedAnswersPressTheBoxesButtonsInTurn)
{
    // One answer is used up per box, so the order here must match the order of the cases. There
    // are five answers for six boxes, which leaves the last box to the fallback.
    m_environment.Set("KELVANE_ANSWERS", "ok,yes,no,close,ok");
    auto backend = Start();
    ASSERT_TRUE(backend);
    const struct {
        const char* answer;
        BoxRequest box;
        int result;
    } cases[] = {
        {"ok on a message", Message(), 1},
        {"yes", Confirmation(), 6},
        {"no", Confirmation(), 7},
        {"close gives the close box's result, not the cancel button's", Confirmation(), BoxClosedResult},
        {"ok without an OK button presses the default button", Confirmation(), 6},
        {"the list has run out: the cancel button", Confirmation(), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The box is opened first and its id passed on, so the boxes stand one after another and
        // never two at once.
        EXPECT_EQ(WaitForBoxAnswer(*backend, backend->OpenBox(c.box)), c.result);
    }
}

TEST_F(QtBackendTest, ABoxIsAsWideAsItsLongestLineAndBreaksNoneOfThem)
{
    auto backend = Start();
    ASSERT_TRUE(backend);
    BoxRequest request = Confirmation();
    // Longer than QMessageBox's usual 500 pixels: lines Qt would break inside Japanese words.
    const QString lines[]
        = {QStringLiteral("「とても長い名前の写真ファイル.jpg」は Kelvane が読める画像ではありません。"),
            QStringLiteral("読める形式：BMP、JPEG、PNG。別の画像ファイルを参照しますか？")};
    request.text = (lines[0] + QLatin1Char('\n') + lines[1]).toStdString();
    backend->OpenBox(request);
    // The box lives in this process, so its widgets can be reached through QApplication. The label
    // is taken only once the box is visible, when the layout has given it its final size.
    QLabel* label = nullptr;
    test::PumpBackend(*backend, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        return label != nullptr;
    });
    ASSERT_NE(label, nullptr);
    // The first line is checked by its width and both by the height. With a line spacing of 20 the
    // limit is 60: two lines take about 40 and pass, while one break makes three lines and reaches
    // 60.
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->width(), metrics.horizontalAdvance(lines[0]));
    EXPECT_LT(label->height(), 3 * metrics.lineSpacing()) << "a line was broken";
}

// Finds the native window by the title that Confirmation() gives. The box stands only while no
// scripted user answers it, so callers unset KELVANE_ANSWERS before starting the backend.
StandingBox QtBackendTest::OpenStandingBox(Backend& backend, test::XClient& screen)
{
    StandingBox standing {backend.OpenBox(Confirmation()), std::nullopt};
    test::PumpBackend(backend, [&] { return (standing.native = screen.FindWindow("確認")).has_value(); });
    return standing;
}

TEST_F(QtBackendTest, ClosingABoxByItsCloseBoxAnswersTwo)
{
    m_environment.Unset("KELVANE_ANSWERS");
    auto backend = Start();
    ASSERT_TRUE(backend);
    test::XClient screen;
    const auto [box, native] = OpenStandingBox(*backend, screen);
    ASSERT_TRUE(native);
    // The request comes from the X side, as a window manager would send it, and so passes through
    // Qt's own close handling instead of the script.
    screen.SendCloseRequest(*native);
    EXPECT_EQ(WaitForBoxAnswer(*backend, box), BoxClosedResult);
}

// A box is a window of its own, with a taskbar entry, above other programs' windows.
TEST_F(QtBackendTest, ABoxHasATaskbarEntryAndStaysAboveOtherWindows)
{
    m_environment.Unset("KELVANE_ANSWERS");
    auto backend = Start();
    ASSERT_TRUE(backend);
    test::XClient screen;
    const auto [box, native] = OpenStandingBox(*backend, screen);
    ASSERT_TRUE(native);
    // Window managers commonly leave a window that is transient for another out of the taskbar.
    EXPECT_FALSE(screen.TransientForAnother(*native));
    const auto states = screen.AtomNames(*native, "_NET_WM_STATE");
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE"), states.end());
    // The whole list is compared, so a dialog type placed before the normal one would fail as
    // well.
    EXPECT_EQ(screen.AtomNames(*native, "_NET_WM_WINDOW_TYPE"),
        std::vector<std::string> {"_NET_WM_WINDOW_TYPE_NORMAL"});
    // Answers the box and waits for the result, so that it is not left open when the backend is
    // destroyed.
    backend->PressBoxButton(box, 0);
    WaitForBoxAnswer(*backend, box);
}

TEST_F(QtBackendTest, ScriptedUserClosesAWindowLeftStanding)
{
    m_environment.Set("KELVANE_ANSWERS", "ok");
    auto backend = Start();
    ASSERT_TRUE(backend);
    const WindowId window = backend->CreateNativeWindow({"Kelvane！", true, true}, 40, 30);
    backend->SetWindowVisible(window, true);
    // Nothing in the test sends a close request. With a window standing and no box open, the
    // scripted user has to supply the event that ends this wait.
    backend->WaitUntil(-1);
    const auto events = backend->TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, BackendEvent::Kind::CloseRequested);
    EXPECT_EQ(events[0].window, window);
}

// Stand-in openers on PATH: each records how many arguments it got and the first one, and ends
// with its status.
class StandInOpeners {
public:
    StandInOpeners(test::ScopedEnvironment& environment, int xdgOpenStatus, int gioStatus)
    {
        Write("xdg-open", xdgOpenStatus);
        Write("gio", gioStatus);
        environment.Set("PATH", m_folder.Path().string() + ":" + std::getenv("PATH"));
    }
    // What the opener was given: "COUNT\nFIRST", or "" when it was not started.
    std::string Given(const char* opener) const
    {
        // A file that does not exist yields no text, which is how an opener that was never started
        // comes out as "".
        std::ifstream recorded(m_folder / (std::string(opener) + ".given"));
        std::stringstream text;
        text << recorded.rdbuf();
        return text.str();
    }

private:
    void Write(const char* name, int status)
    {
        // The script writes with ">", so a second run replaces the record of the first. No newline
        // follows the first argument, which lets tests compare the text exactly. The stream is
        // closed before the file is made executable below.
        const std::string script = m_folder / name;
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << script << ".given'\nexit "
                              << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    test::TempFolder m_folder;
};

TEST_F(QtBackendTest, HandsTheAddressToTheOpenerAsOneArgumentWithoutAShell)
{
    StandInOpeners openers(m_environment, 0, 0);
    auto backend = Start();
    ASSERT_TRUE(backend);

    // Space, ampersand, semicolon, quotes and a command substitution: a shell would split the
    // address or run the command, and the latter would leave a file named "gone" in the working
    // folder.
    const std::string address = "http://www.example.com/info.php?pf=w&sn=my kelvane;$(touch gone)'\"";
    EXPECT_TRUE(backend->OpenAddress(address, ""));
    EXPECT_EQ(openers.Given("xdg-open"), "1\n" + address);
    EXPECT_EQ(openers.Given("gio"), "") << "the first opener had it";
    EXPECT_FALSE(std::filesystem::exists("gone"));
    // The program's own page goes as its file: GNOME's opener would take the query for part of
    // the file's name.
    EXPECT_TRUE(backend->OpenAddress(
        "file:///opt/k%20v/kelvane-info.html?pf=w&sn=kelvane", "/opt/k v/kelvane-info.html"));
    // The path arrives with a plain space, not "%20", and without the query. The record is that of
    // the second call, which replaced the first.
    EXPECT_EQ(openers.Given("xdg-open"), "1\n/opt/k v/kelvane-info.html");
}

TEST_F(QtBackendTest, TriesTheNextOpenerAndSaysWhenNoneCouldOpen)
{
    {
        StandInOpeners openers(m_environment, 4, 0);
        auto backend = Start();
        ASSERT_TRUE(backend);
        EXPECT_TRUE(backend->OpenAddress("file:///p/kelvane-info.html", "/p/kelvane-info.html"));
        EXPECT_EQ(openers.Given("gio"), "2\nopen");
    }
    StandInOpeners openers(m_environment, 4, 2);
    auto backend = Start();
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->OpenAddress("file:///p/kelvane-info.html", "/p/kelvane-info.html"));
}

} // namespace
} // namespace kv
