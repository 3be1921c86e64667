/*
 * Gives one fixed channel name, the same for every run.
 */
#include "app/HandOverChannel.h"

std::string DesktopHandOverChannel()
{
    return "desktop";
}
