#include "app/HandOverChannel.h"

#include <cstdlib>

// One per display: the same user's run on another display is not on this desktop.
std::string DesktopHandOverChannel()
{
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* display = std::getenv(variable); display && *display)
            return std::string("display-") + variable + "-" + display;
    return {};
}
