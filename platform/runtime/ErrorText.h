// The text of the error box: the exception's message, with a full stop where it needs one.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Appends "." unless the message is empty or its last byte is 0x2E or lower (control
// characters, the space and the signs "!" to "."). A multi-byte last character always
// ends in a byte of 0x80 or above and so always gets the full stop.
std::string ErrorBoxText(std::string_view message);

} // namespace kv
