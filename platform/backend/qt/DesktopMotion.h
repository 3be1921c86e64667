// Whether the Linux desktop asks programs for less motion.
#pragma once

namespace kv {

// GNOME's "enable-animations" (org.gnome.desktop.interface) set to false, in GSettings as this
// user's session keeps it. False where the desktop has no such setting.
bool DesktopAsksForLessMotion();

} // namespace kv
