// The system's desktop backend, a twin for each system: Qt on Linux desktops (a module loaded only
// when chosen, so a headless run never loads Qt), Win32 on Windows, the page's in a browser.
#pragma once

#include "platform/services/Settings.h"

#include <memory>
#include <string>

namespace kv {

class Backend;

// The KELVANE_BACKEND choice that names this system's desktop backend.
BackendChoice DesktopBackendChoice();
// Whether there is a desktop to show windows on (Linux: DISPLAY or WAYLAND_DISPLAY; Windows:
// always; WebAssembly: a page that gave the program its desktop, never under node).
bool DesktopAvailable();
// A new desktop backend, or nullptr with `error` saying why there is none.
std::unique_ptr<Backend> CreateDesktopBackend(std::string& error);

} // namespace kv
