// Where a desktop backend keeps a window when the system asks for less motion: the program's
// moves are not shown, and the window stands where every slide ends, centred on the primary
// screen (halves toward zero), from the moment it appears.
#pragma once

#include "platform/backend/Backend.h"

namespace kv {

struct StillPlace {
    int left = 0;
    int top = 0;
};

inline StillPlace CentredStillPlace(ScreenSize screen, int outerWidth, int outerHeight)
{
    return {(screen.width - outerWidth) / 2, (screen.height - outerHeight) / 2};
}

} // namespace kv
