// UTF-8 <-> UTF-16 with the system's converter.
#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <climits>
#include <string>
#include <utility>

namespace kv {

std::wstring WideFromUtf8(std::string_view text)
{
    // The converter treats a zero length as an error and takes its lengths as int; both cases give
    // an empty string.
    if (text.empty() || text.size() > INT_MAX)
        return {};
    // Two passes: the first only measures, the second fills. The length is passed explicitly, so
    // no terminator is counted.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int length
        = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring WidePath(std::string_view path)
{
    std::wstring wide = WideFromUtf8(path);
    // MAX_PATH - 12 is 248, the classic limit for a new folder's name, lower than that for files.
    // A name of 247 units stays as it is.
    if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\"))
        return wide;
    // The "\\?\" form is taken literally: make the name whole first ("/", ".", ".." resolved).
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length > 0) {
        std::wstring full(length, L'\0');
        const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
        // The measuring call counts the terminator, the filling call does not, so success is a
        // result below length. Otherwise the name stays as given.
        if (written > 0 && written < length) {
            full.resize(written);
            wide = std::move(full);
        }
    }
    // "C:\dir\a" becomes "\\?\C:\dir\a".
    if (wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\')
        return L"\\\\?\\" + wide;
    // A share needs the UNC form, its own two backslashes dropped: "\\server\share\a" becomes
    // "\\?\UNC\server\share\a".
    if (wide.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + wide.substr(2);
    return wide;
}

std::string SystemErrorMessage(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, hence the pointer to a pointer and LocalFree below. Inserts
    // are ignored because no arguments are supplied for placeholders such as %1.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    // A code the system has no text for still gives a message, such as "error 1234".
    return text.empty() ? "error " + std::to_string(code) : Utf8FromWide(text);
}

} // namespace kv
