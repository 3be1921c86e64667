// The JSON-lines trace: escaping, one flushed line per event, stamped with the backend's clock.
#include "platform/services/Trace.h"

#include "platform/backend/Backend.h"
#include "support/Platform.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace kv;
using kv::test::ScopedEnvironment;

namespace {

// Only the clock matters to the trace.
class ClockOnlyBackend : public Backend {
public:
    // The time in milliseconds that the next event is stamped with; a test assigns it directly, so
    // the "t" values are exact.
    std::int64_t now = 0;

    std::int64_t NowMs() override { return now; }
    void WaitUntil(std::int64_t) override { }
    std::vector<BackendEvent> TakeEvents() override { return {}; }
    ScreenSize PrimaryScreenSize() override { return {}; }
    WindowId CreateNativeWindow(const WindowStyle&, int, int) override { return 0; }
    void DestroyNativeWindow(WindowId) override { }
    FrameMargins WindowFrameMargins(WindowId) override { return {}; }
    void MoveWindow(WindowId, int, int) override { }
    void SetClientSize(WindowId, int, int) override { }
    void SetWindowVisible(WindowId, bool) override { }
    void PresentClient(WindowId, const PixelView&) override { }
    BoxId OpenBox(const BoxRequest&) override { return 0; }
    void PressBoxButton(BoxId, std::optional<std::size_t>) override { }
    void ClickCloseBox(WindowId) override { }
    void Beep(unsigned) override { }
    bool OpenAddress(const std::string&, const std::string&) override { return true; }
};

// Binary mode keeps the line endings as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class TraceTest : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the trace is closed while its backend
    // and folder still exist, even when a test has failed part-way.
    void TearDown() override { CloseTrace(); }

    // Must stay declared before m_path, whose initializer uses it: members are initialized in
    // order of declaration.
    kv::test::TempFolder m_folder {"kelvane-trace-"};
    std::filesystem::path m_path = m_folder.Path() / "trace.jsonl";
    ClockOnlyBackend m_backend;
};

} // namespace

TEST(JsonQuote, EscapesAndReplacesInvalidUtf8)
{
    const struct {
        const char* what;
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "cat.jpg", R"("cat.jpg")"},
        {"quote and backslash", R"(C:\pics\"a")", R"("C:\\pics\\\"a\"")"},
        {"control bytes", "a\nb\tc\x01\x1F\x7F",
            R"("a\nb\tc\u0001\u001f)"
            "\x7F\""},
        {"valid UTF-8 stays as it is", "Tessaro(OS9) ～ 表.jpg", "\"Tessaro(OS9) ～ 表.jpg\""},
        {"code page 932 bytes", "\x95\x5C.jpg", R"("\ufffd\\.jpg")"},
        {"a stray continuation byte", "a\x80z", R"("a\ufffdz")"},
        {"a character cut short at the end", "a\xE5\x86", R"("a\ufffd\ufffd")"},
        {"an overlong slash", "\xC0\xAF", R"("\ufffd\ufffd")"},
        {"a surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"a four-byte character", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"a NUL byte", std::string("a\0b", 3), R"("a\u0000b")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JsonQuote(c.text), c.json);
    }
}

TEST_F(TraceTest, WritesOneFlushedLinePerEvent)
{
    ScopedEnvironment environment;
    // Has to come before OpenTrace, which is where the trace gets its path.
    environment.Set("KELVANE_TRACE", m_path.string());
    {
        // The unnamed stream closes at the end of the statement, so the old line is on disk before
        // the trace opens. The expected text below lacks it: opening replaces the file and does
        // not append.
        std::ofstream(m_path) << "left over from an earlier run\n";
    }
    OpenTrace(m_backend);
    m_backend.now = 0;
    // Fields follow "t" and "event" in the order given here. Numbers and booleans are written
    // bare, strings go in quotes with their own quotes escaped.
    TraceEvent("window", {{"left", -630}, {"top", 72}, {"visible", false}});
    m_backend.now = 20;
    TraceEvent("tick");
    m_backend.now = 1540;
    TraceEvent(
        "box", {{"kind", "message"}, {"caption", "Kelvane"}, {"text", "587 x 571 \"ok\""}, {"answer", 1}});
    // Read before closing: each line must already be on disk.
    EXPECT_EQ(ReadFile(m_path),
        "{\"t\":0,\"event\":\"window\",\"left\":-630,\"top\":72,\"visible\":false}\n"
        "{\"t\":20,\"event\":\"tick\"}\n"
        "{\"t\":1540,\"event\":\"box\",\"kind\":\"message\",\"caption\":\"Kelvane\","
        "\"text\":\"587 x 571 \\\"ok\\\"\",\"answer\":1}\n");
}

TEST_F(TraceTest, NothingIsWrittenWithoutTheVariable)
{
    ScopedEnvironment environment;
    // Cleared explicitly, since the run itself may have the variable set. TraceEvent must then do
    // nothing, without the caller having to ask whether a trace is open.
    environment.Unset("KELVANE_TRACE");
    OpenTrace(m_backend);
    TraceEvent("tick");
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(TraceTest, UnwritableTraceIsReportedAndTheRunGoesOn)
{
    if (kv::test::OnWeb)
        GTEST_SKIP() << "gtest cannot capture standard error under node (its redirection closes node's own)";
    ScopedEnvironment environment;
    // The parent folder does not exist, so the file cannot be created.
    environment.Set("KELVANE_TRACE", "/nonexistent-folder/trace.jsonl");
    // Capturing starts before OpenTrace and lasts past TraceEvent, so a report from either call is
    // seen. The event after the failed opening must simply return.
    testing::internal::CaptureStderr();
    OpenTrace(m_backend);
    TraceEvent("tick");
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("/nonexistent-folder/trace.jsonl"), std::string::npos);
}
