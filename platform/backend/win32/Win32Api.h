// The Windows headers as the Win32 backend wants them: no min/max macros, no rarely used parts.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The platform has its own RGB (kv::RGB); the macro would rewrite every use of it.
#undef RGB
