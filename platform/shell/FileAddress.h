// file: addresses of local paths and back, for the information page that lies beside the program.
// The address is written with every byte that could end or bend a path percent-encoded, and read
// back the way a browser reads it. Start at FileAddress.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Whose paths: "/usr/share" or "C:\Users" and "\\server\share".
enum class PathStyle { Posix, Windows };

// The path style of the system the program runs on.
PathStyle SystemPathStyle();

// "file://" followed by the absolute `path` as an address path: "/usr/x" gives "file:///usr/x",
// "C:\a\b" gives "file:///C:/a/b", "\\server\share\b" gives "file://server/share/b". Every byte but
// the letters, digits, "-", ".", "_", "~", ":" and the separators is percent-encoded, so a space,
// "#", "?", "%" and each UTF-8 byte of other characters stay part of the path.
std::string FileAddress(std::string_view path, PathStyle style);

// The local path a file: address names: the scheme in any letter case; the host empty or
// "localhost" (on Windows also a server's name, giving "\\server\..."); the query and fragment
// cut off; percent-escapes decoded. Nothing when the address is no file: address, has a broken
// escape, decodes to a NUL byte, or names no absolute path.
std::optional<std::string> PathOfFileAddress(std::string_view address, PathStyle style);

// The path as a browser resolves an address's path: "." and empty segments dropped and each ".."
// taking away the segment before it, never the root ("/", "C:\" or "\\server\share\").
std::string WithoutDotSegments(std::string_view path, PathStyle style);

} // namespace kv
