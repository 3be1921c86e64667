// The shell's address policy: web addresses and the program's own information page reach the
// desktop, nothing else does; an address refused by ShellExecute reaches neither the backend nor
// the trace.
#include "platform/shell/AddressPolicy.h"
#include "platform/shell/FileAddress.h"
#include "platform/shell/InformationPage.h"
#include "platform/shell/Shell.h"
#include "support/HeadlessSession.h"
#include "support/Platform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace test;

// Checks which addresses may leave the program, first in the rule and then in the call that
// applies it. The MayOpenAddress tests pass in the path of a page in a temporary folder and build
// file addresses for it with AddressOf, so they need no installed page. The ShellExecute test uses
// the real InformationPageAddress and a recording backend, then compares what the backend received
// with what the trace holds. Both must show the same addresses in the same order.
std::string AddressOf(const std::string& path)
{
    return FileAddress(path, SystemPathStyle());
}

// Only the file's existence matters, not its content. The stream closes at the end of the
// statement, so the file is there for the next check.
void WriteFile(const std::string& path)
{
    std::ofstream(Utf8Path(path)) << "<!DOCTYPE html>";
}

TEST(AddressPolicy, OpensWebAddressesAndTheOwnPageOnly)
{
    // The second folder gets a page of the same name, so a check of the file name alone would
    // fail.
    TempFolder folder, elsewhere;
    const std::string page = folder / "kelvane-info.html";
    WriteFile(page);
    WriteFile(folder / "other.html");
    // The folder has to exist for the system to follow "sub/.." back to the page.
    std::filesystem::create_directory(Utf8Path(folder / "sub"));
    WriteFile(elsewhere / "kelvane-info.html");
    const std::string query = "?pf=w&sn=kelvane";
    const std::string pageAddress = AddressOf(page);

    const struct {
        const char* what;
        std::string address;
        bool opens;
    } cases[] = {
        {"http", "http://www.example.com/info.php?pf=w&sn=kelvane", true},
        {"HTTPS in capitals", "HTTPS://EXAMPLE.COM/", true},
        {"a name with a space, unencoded", "http://example.com/?sn=写真 表示", true},
        {"http with nothing after it", "http://", false},
        {"no colon after the scheme", "https//example.com", false},
        {"the own page with the program's query", pageAddress + query, true},
        {"the own page, no query", pageAddress, true},
        {"the own page, scheme in capitals", "FILE" + pageAddress.substr(4) + query, true},
        {"another file beside the page", AddressOf(folder / "other.html"), false},
        {"a page of the same name elsewhere", AddressOf(elsewhere / "kelvane-info.html") + query, false},
        {"../ through a folder beside it, the same file",
            AddressOf(folder / "sub") + "/../kelvane-info.html" + query, true},
        {"../ from elsewhere to the other page", AddressOf(elsewhere / "sub") + "/../kelvane-info.html",
            false},
        {"../ that climbs out of the page's folder", AddressOf(folder / "..") + "/kelvane-info.html", false},
        {"the page on another host", "file://example.com" + pageAddress.substr(pageAddress.find("//") + 2),
            false},
        {"the page's bare path", page, false},
        {"javascript:", "javascript:alert(1)", false},
        {"a command", "cmd /c calc.exe", false},
        {"a program", OnWindows ? "C:\\Windows\\notepad.exe" : "/bin/sh", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.address);
        EXPECT_EQ(MayOpenAddress(c.address, page), c.opens);
    }
}

TEST(AddressPolicy, APathThroughALinkMustLeadToTheSameFile)
{
    // A browser takes "link/.." away from the address; the system follows the link first. The
    // address counts only when both come to the page.
    if (OnWindows)
        GTEST_SKIP() << "symbolic links need a privilege on Windows";
    TempFolder folder, elsewhere;
    const std::string page = folder / "kelvane-info.html";
    WriteFile(page);
    std::filesystem::create_directory(Utf8Path(elsewhere / "inner"));
    WriteFile(elsewhere / "kelvane-info.html");
    // "link" leads out of the page's folder to elsewhere/inner, and "back" leads from elsewhere
    // into the page's folder.
    std::filesystem::create_directory_symlink(Utf8Path(elsewhere / "inner"), Utf8Path(folder / "link"));
    std::filesystem::create_directory_symlink(Utf8Path(folder.Path().string()), Utf8Path(elsewhere / "back"));

    // A browser shortens this to the page itself, while the system goes to elsewhere/inner and up,
    // reaching the other kelvane-info.html. That file was written above so that the second reading
    // finds a real file, and the refusal cannot come from a missing one.
    EXPECT_FALSE(MayOpenAddress(AddressOf(folder / "link") + "/../kelvane-info.html", page));
    // Both ways to the same file, yet not the page's own address as a browser reads it.
    EXPECT_FALSE(MayOpenAddress(AddressOf(elsewhere / "back") + "/kelvane-info.html", page));
}

TEST(AddressPolicy, TheOwnPageCountsEvenWhenItIsMissing)
{
    // A damaged installation still opens the page's own address: the browser then says it is missing.
    TempFolder folder;
    // The path is only named, never written, so the match cannot depend on the file being there.
    const std::string page = folder / "kelvane-info.html";
    EXPECT_TRUE(MayOpenAddress(AddressOf(page) + "?pf=w&sn=kelvane", page));
    // With an empty page path no file address counts as the program's own, not even one accepted a
    // line earlier.
    EXPECT_FALSE(MayOpenAddress(AddressOf(page), ""));
}

// A headless backend that keeps what it was asked to open.
class AddressRecorder : public HeadlessBackend {
public:
    // Reports success without opening anything, so the tests start no browser.
    bool OpenAddress(const std::string& address, const std::string&) override
    {
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

TEST(ShellExecute, HandsOnlyAllowedAddressesToTheBackendAndTheTrace)
{
    auto backend = std::make_unique<AddressRecorder>();
    // Taken before the move, which leaves the unique_ptr empty. The object itself stays where it
    // is, so the reference holds for as long as the session keeps the backend.
    AddressRecorder& recorder = *backend;
    HeadlessSession session(std::move(backend));
    const std::string ownPage = InformationPageAddress() + "?pf=w&sn=kelvane";

    // The verb is accepted in capitals and in small letters. Of the six calls only the first two
    // may pass: three fail on the address, and the last has an allowed address but a verb other
    // than open.
    ShellExecute(0, "OPEN", "https://example.com/kelvane", "", "", SW_SHOW);
    ShellExecute(0, "open", ownPage, "", "", SW_SHOW);
    ShellExecute(0, "OPEN", "javascript:alert(1)", "", "", SW_SHOW);
    ShellExecute(0, "OPEN", "file:///etc/passwd", "", "", SW_SHOW);
    ShellExecute(0, "OPEN", "", "", "", SW_SHOW);
    ShellExecute(0, "PRINT", "https://example.com/printed", "", "", SW_SHOW);

    EXPECT_EQ(recorder.opened, (std::vector<std::string> {"https://example.com/kelvane", ownPage}));
    const auto traced = session.Events("open");
    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_NE(traced[0].find("\"address\":\"https://example.com/kelvane\""), std::string::npos);
    // Only the end of the address is compared, as the folder before it depends on where the page
    // lies. The closing quote in the search shows that nothing follows the query.
    EXPECT_NE(traced[1].find("kelvane-info.html?pf=w&sn=kelvane\""), std::string::npos);
}

} // namespace
} // namespace kv
