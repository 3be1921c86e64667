// file: addresses: a path written as an address (percent-encoding), an address read back as a
// path, and dot segments resolved as a browser resolves them, for both systems' paths.
#include "platform/shell/FileAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv {
namespace {

// Each row is checked both ways, so an escape that loses a byte fails on the way back. Non-ASCII
// text is escaped per UTF-8 byte with capital digits: 写 is E5 86 99 and becomes %E5%86%99. A
// backslash separates folders in a Windows path and turns into '/', while in a POSIX name it is an
// ordinary byte and becomes %5C.
TEST(FileAddress, EncodesEveryByteThatWouldEndOrBendThePath)
{
    const struct {
        const char* what;
        PathStyle style;
        const char* path;
        const char* address;
    } cases[] = {
        {"installed on POSIX", PathStyle::Posix, "/usr/share/kelvane/kelvane-info.html",
            "file:///usr/share/kelvane/kelvane-info.html"},
        {"space, '#', '?', '%' and Japanese in a folder", PathStyle::Posix, "/home/u/写真 #1/100%?/a.html",
            "file:///home/u/%E5%86%99%E7%9C%9F%20%231/100%25%3F/a.html"},
        {"a backslash and sub-delimiters are bytes of a POSIX name", PathStyle::Posix, "/a\\b;c&d=e+f",
            "file:///a%5Cb%3Bc%26d%3De%2Bf"},
        {"Windows drive, non-ASCII user", PathStyle::Windows,
            "C:\\Users\\太郎\\AppData\\Local\\Programs\\Kelvane\\kelvane-info.html",
            "file:///C:/Users/%E5%A4%AA%E9%83%8E/AppData/Local/Programs/Kelvane/kelvane-info.html"},
        {"Windows share: the server is the host", PathStyle::Windows, "\\\\server\\share\\My Apps\\k.html",
            "file://server/share/My%20Apps/k.html"},
    };
    // The style is passed in, not taken from the system, so the Windows rows run on POSIX too and
    // the reverse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileAddress(c.path, c.style), c.address);
        EXPECT_EQ(PathOfFileAddress(c.address, c.style), std::optional<std::string>(c.path));
    }
}

// A refused address gives nullopt, not an empty or partial path. The style decides what a host
// means: "server" is refused on POSIX but becomes the start of \\server\share\x on Windows. An
// escape needs two hex digits, so %zz and %2 are refused, and so is %00, as a NUL would end the
// path early in a C call.
TEST(FileAddress, ReadsBackOnlyALocalAbsolutePath)
{
    const struct {
        const char* what;
        PathStyle style;
        const char* address;
        std::optional<std::string> path;
    } cases[] = {
        {"query and fragment cut off", PathStyle::Posix, "file:///usr/x.html?pf=w&sn=a#top", "/usr/x.html"},
        {"scheme in capitals, lower-case escapes", PathStyle::Posix, "FILE:///a%c3%a9", "/a\xC3\xA9"},
        {"localhost is this machine", PathStyle::Posix, "file://LocalHost/usr/x", "/usr/x"},
        {"another host on POSIX", PathStyle::Posix, "file://server/usr/x", std::nullopt},
        {"no host part", PathStyle::Posix, "file:/usr/x", std::nullopt},
        {"host only", PathStyle::Posix, "file://localhost", std::nullopt},
        {"broken escape", PathStyle::Posix, "file:///usr/%zz", std::nullopt},
        {"escape cut short", PathStyle::Posix, "file:///usr/%2", std::nullopt},
        {"NUL byte", PathStyle::Posix, "file:///usr/a%00b", std::nullopt},
        {"another scheme", PathStyle::Posix, "http://localhost/usr/x", std::nullopt},
        {"empty", PathStyle::Posix, "", std::nullopt},
        {"Windows drive in lower case", PathStyle::Windows, "file:///c:/a/b%20c", "c:\\a\\b c"},
        {"Windows path without a drive", PathStyle::Windows, "file:///a/b", std::nullopt},
        {"Windows drive alone", PathStyle::Windows, "file:///C:", std::nullopt},
        {"Windows share", PathStyle::Windows, "file://server/share/x?y", "\\\\server\\share\\x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathOfFileAddress(c.address, c.style), c.path);
    }
}

// In /usr/bin/../share/./kelvane//kelvane-info.html the ".." removes bin, and the "." and the
// empty segment are dropped. The root cannot be removed: in C:\a\..\..\b\.\c the first ".." takes
// a away and the second finds nothing left, giving C:\b\c. For a share the root is \\server\share,
// so both ".." there have no effect.
TEST(FileAddress, ResolvesDotSegmentsWithoutLeavingTheRoot)
{
    const struct {
        PathStyle style;
        const char* path;
        const char* resolved;
    } cases[] = {
        {PathStyle::Posix, "/usr/share/kelvane/kelvane-info.html", "/usr/share/kelvane/kelvane-info.html"},
        {PathStyle::Posix, "/usr/bin/../share/./kelvane//kelvane-info.html",
            "/usr/share/kelvane/kelvane-info.html"},
        {PathStyle::Posix, "/../../etc/passwd", "/etc/passwd"},
        {PathStyle::Windows, "C:\\a\\..\\..\\b\\.\\c", "C:\\b\\c"},
        {PathStyle::Windows, "\\\\server\\share\\..\\..\\x", "\\\\server\\share\\x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WithoutDotSegments(c.path, c.style), c.resolved);
    }
}

} // namespace
} // namespace kv
