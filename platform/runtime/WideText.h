// Conversions at the edge to Windows: strings are UTF-8 everywhere in the program, and every call
// into Windows takes UTF-16 (the W functions). Used only by the Windows twins and backend.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Invalid UTF-8 becomes U+FFFD, as Windows converts it.
std::wstring WideFromUtf8(std::string_view text);
// Unpaired surrogates (possible in Windows file names) become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// A file name for the W functions: an absolute name too long for the classic limit of 260
// characters gets the "\\?\" form (with "/" turned into "\"), which has no such limit.
std::wstring WidePath(std::string_view path);

// The system's text for an error code (GetLastError), without the trailing line break.
std::string SystemErrorMessage(unsigned long code);

} // namespace kv
