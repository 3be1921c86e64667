// file: addresses: writing a local path as one, reading one back, and resolving its dot segments
// as a browser does. Pure text rules, the same on every system; SystemPathStyle says whose paths.
#include "platform/shell/FileAddress.h"

#include "platform/runtime/SysUtils.h"

#include <vector>

namespace kv {

namespace {

constexpr std::string_view Scheme = "file:";

char Separator(PathStyle style)
{
    return style == PathStyle::Windows ? '\\' : '/';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bytes that mean the same in an address path as in a file name; the separators are added apart.
bool StaysAsItIs(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~'
        || c == ':';
}

void AppendEncoded(std::string& address, std::string_view path, char separator)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (const char c : path) {
        if (c == separator || c == '/')
            address += '/';
        else if (StaysAsItIs(c))
            address += c;
        else {
            const auto byte = static_cast<unsigned char>(c);
            address += '%';
            address += hexDigits[byte >> 4];
            address += hexDigits[byte & 0xF];
        }
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Percent-escapes decoded; nothing for a broken escape or a NUL byte, which no file name holds.
std::optional<std::string> Decoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        decoded += char(high * 16 + low);
        i += 2;
    }
    if (decoded.find('\0') != std::string::npos)
        return std::nullopt;
    return decoded;
}

// A Windows path's root: "C:\" or "\\server\share\" (its length), or 0 when it has neither.
std::size_t WindowsRootLength(std::string_view path)
{
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\')
        return 3;
    if (!path.starts_with("\\\\"))
        return 0;
    const std::size_t serverEnd = path.find('\\', 2);
    if (serverEnd == std::string_view::npos || serverEnd == 2)
        return 0;
    const std::size_t shareEnd = path.find('\\', serverEnd + 1);
    if (shareEnd == std::string_view::npos || shareEnd == serverEnd + 1)
        return 0;
    return shareEnd + 1;
}

} // namespace

std::string FileAddress(std::string_view path, PathStyle style)
{
    std::string address(Scheme);
    if (style == PathStyle::Windows && path.starts_with("\\\\")) {
        // A share's server is the address's host: "\\server\share" is "file://server/share".
        address += "//";
        AppendEncoded(address, path.substr(2), '\\');
        return address;
    }
    // An empty host: "file://" and then the absolute path, which on Windows starts with its drive.
    address += style == PathStyle::Windows ? "///" : "//";
    AppendEncoded(address, path, Separator(style));
    return address;
}

std::optional<std::string> PathOfFileAddress(std::string_view address, PathStyle style)
{
    if (address.size() < Scheme.size() || AnsiCompareText(address.substr(0, Scheme.size()), Scheme) != 0)
        return std::nullopt;
    std::string_view rest = address.substr(Scheme.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.remove_prefix(2);
    const std::size_t hostEnd = rest.find('/');
    if (hostEnd == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = rest.substr(0, hostEnd);
    const std::optional<std::string> path = Decoded(rest.substr(hostEnd));
    if (!path)
        return std::nullopt;

    const bool local = host.empty() || AnsiCompareText(host, "localhost") == 0;
    if (style == PathStyle::Posix)
        return local ? path : std::nullopt;

    std::string windowsPath;
    if (local) {
        // "/C:/dir" names "C:\dir"; a path without a drive would depend on the current drive.
        if (path->size() < 4 || !IsAsciiLetter((*path)[1]) || (*path)[2] != ':' || (*path)[3] != '/')
            return std::nullopt;
        windowsPath = path->substr(1);
    } else {
        if (host.find('%') != std::string_view::npos)
            return std::nullopt;
        windowsPath = "\\\\" + std::string(host) + *path;
    }
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    return windowsPath;
}

std::string WithoutDotSegments(std::string_view path, PathStyle style)
{
    const char separator = Separator(style);
    std::size_t rootLength = 0;
    if (style == PathStyle::Windows)
        rootLength = WindowsRootLength(path);
    else if (path.starts_with('/'))
        rootLength = 1;

    std::vector<std::string_view> segments;
    std::string_view rest = path.substr(rootLength);
    while (!rest.empty()) {
        const std::size_t end = rest.find(separator);
        const std::string_view segment = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".")
            segments.push_back(segment);
    }

    std::string resolved(path.substr(0, rootLength));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            resolved += separator;
        resolved += segments[i];
    }
    return resolved;
}

} // namespace kv
