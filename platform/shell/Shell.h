// The desktop's shell services: the beep and opening an address in the user's browser.
#pragma once

#include <string>

#include "platform/backend/Backend.h"

namespace kv {

inline constexpr unsigned MB_OK = 0x0;
inline constexpr int SW_SHOW = 5;

// Sounds the desktop's beep; the type says which system sound (0: the default).
void MessageBeep(unsigned type);

// Opens `file` with the verb "OPEN": a web address or the program's own information page (see
// MayOpenAddress) goes, as one argument, to the desktop's handler for addresses; it never passes
// through a shell. Anything else is not opened. When nothing on the desktop can open it, raises
// with the Japanese message that names the page (its path, for the program's own page), so that
// the user can open it by hand.
void ShellExecute(WindowId owner, const std::string& operation, const std::string& file,
    const std::string& parameters, const std::string& directory, int showCommand);

} // namespace kv
