// Which addresses ShellExecute hands to the desktop. The desktop opens or runs whatever it is
// given (a program, a script, a document), so only two kinds go: web addresses and the program's
// own information page.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// "http://" or "https://", the scheme in any letter case, followed by something.
bool IsWebAddress(std::string_view address);

// A web address, or a file: address of `ownPage` (any query and fragment). A path with dot or
// empty segments counts only when it comes to `ownPage` both as a browser reads the address and
// as the system resolves the path (a link on the way could make the two differ).
bool MayOpenAddress(std::string_view address, const std::string& ownPage);

// The same for the running program's own information page.
bool MayOpenAddress(std::string_view address);

} // namespace kv
