# Cross-builds the 64-bit Windows program with Debian's mingw-w64 and runs what it builds
# (tests, gtest discovery) under Wine through scripts/wine-run.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# KELVANE_WINDOWS_PREFIX is where scripts/library-deps.sh windows installed libjpeg-turbo, FreeType and
# GoogleTest; left empty, the script is asked where its prefix is.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the win32 one has no std::mutex or std::thread.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(KELVANE_WINDOWS_PREFIX "" CACHE PATH "Prefix of the cross-built libraries (scripts/library-deps.sh windows)")
if(NOT KELVANE_WINDOWS_PREFIX)
    execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/library-deps.sh" windows --prefix
                    OUTPUT_VARIABLE _kelvane_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _kelvane_result)
    if(_kelvane_result EQUAL 0)
        set_property(CACHE KELVANE_WINDOWS_PREFIX PROPERTY VALUE "${_kelvane_prefix}")
    endif()
endif()
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVANE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${KELVANE_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Keep pkg-config away from the machine's own (Linux) .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${KELVANE_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Static, so kelvane.exe imports only system DLLs: without it Windows and Wine look for
# libstdc++-6.dll, libgcc_s_seh-1.dll and libwinpthread-1.dll and refuse to start (status 53).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

get_filename_component(_kelvane_wine_run "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_kelvane_wine_run}")
