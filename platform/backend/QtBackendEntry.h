// How the desktop backend is reached: it lives in a module of its own that is loaded only when
// chosen, so a headless run never loads Qt.
#pragma once

#include <string>

namespace kv {
class Backend;
}

// The module's file name, looked for beside the program and then in the library folder.
inline constexpr const char* QtBackendModuleName = "libkelvane_qt.so";
// The one exported entry: returns a new backend, or nullptr with `error` set.
inline constexpr const char* QtBackendEntryName = "KelvaneCreateQtBackend";
using QtBackendEntry = kv::Backend* (*)(std::string* error);
