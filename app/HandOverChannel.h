// The hand-over channel of this user's desktop session (HandOver.h).
#pragma once

#include <string>

// The display on Linux (none without one); the logon session on Windows, which the pipe's name
// carries already.
std::string DesktopHandOverChannel();
