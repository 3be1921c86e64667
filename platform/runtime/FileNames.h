// The file-name routines. Each scans from the end of the name for the last byte of its set;
// the code-page rule says which bytes are second bytes of double-byte characters (never a
// separator or a dot), the separator set which bytes part folders.
#pragma once

#include <string>
#include <string_view>

namespace kv {

enum class CodePage {
    Utf8, // every byte counts for itself: UTF-8 never puts an ASCII byte inside a character
    Cp932, // lead bytes 0x81-0x9F and 0xE0-0xFC; the byte after a lead byte is a trailing byte
};

struct FileNameRules {
    CodePage codePage;
    std::string_view separators; // "\\/:" on Windows, "/" on POSIX
    // Windows' look-up disregards a name's trailing spaces; POSIX takes the name as given.
    bool trailingSpacesIgnored = false;
};

// Names as the platform's Windows programs have always handled them, in the ANSI code page 932.
inline constexpr FileNameRules WindowsFileNames {CodePage::Cp932, "\\:", true};
// Names as this program handles them on Windows: UTF-8 inside, Windows' separators, and "/" as
// well, since the system takes it for "\" (PowerShell and Git Bash pass "C:/pics/a.jpg").
inline constexpr FileNameRules WindowsUtf8FileNames {CodePage::Utf8, "\\/:", true};
inline constexpr FileNameRules PosixFileNames {CodePage::Utf8, "/"};

// The rules of the system the program runs on: PosixFileNames or WindowsUtf8FileNames.
const FileNameRules& SystemFileNames();

// True when byte `index` of `text` is the second byte of a double-byte character: an odd
// number of consecutive lead bytes stand directly before it.
bool IsTrailingByte(std::string_view text, std::size_t index, CodePage codePage);

std::string ExtractFilePath(std::string_view name, const FileNameRules& rules = SystemFileNames());
std::string ExtractFileName(std::string_view name, const FileNameRules& rules = SystemFileNames());
std::string ExtractFileExt(std::string_view name, const FileNameRules& rules = SystemFileNames());
std::string ChangeFileExt(
    std::string_view name, std::string_view extension, const FileNameRules& rules = SystemFileNames());

// True when a file (not a folder) exists under `name`. A name that ends in a space is also tried
// without it: the one space that follows each joined argument on Windows' and POSIX systems
// alike, and on Windows, whose look-up disregards trailing spaces, without all of them.
bool FileExists(const std::string& name);

// True when a folder exists under `name`, with the same look-up as FileExists.
bool DirectoryExists(const std::string& name);

// The system's halves of FileExists and DirectoryExists: a regular file (not a folder, FIFO or
// device), or a folder, under exactly this name.
bool IsRegularFile(const std::string& name);
bool IsFolder(const std::string& name);

// The name as any other process would find it: a relative name joined to the working folder.
std::string AbsoluteFileName(const std::string& name);

// True when both names lead to one existing file (the same file, not equal contents), whatever
// links and dot segments lie on the way.
bool IsSameFile(const std::string& name, const std::string& other);

} // namespace kv
