// The Windows headers as every Windows twin (NAME.windows.cpp), the Win32 backend and the Windows
// tests take them: no min/max macros, no rarely used parts, and no RGB macro. Include this, never
// <windows.h> itself, so that every file sees the same declarations.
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
