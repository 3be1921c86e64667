# Compiles to WebAssembly with Debian's emscripten and runs what it builds (tests, gtest
# discovery, CMake's probes) under node through scripts/web-node.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten-wasm32.cmake
# KELVANE_WEB_PREFIX is where scripts/library-deps.sh web installed libjpeg-turbo, FreeType and
# GoogleTest; left empty, the script is asked where its prefix is.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(KELVANE_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built for WebAssembly (scripts/library-deps.sh web)")
if(NOT KELVANE_WEB_PREFIX)
    execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/library-deps.sh" web --prefix
                    OUTPUT_VARIABLE _kelvane_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _kelvane_result)
    if(_kelvane_result EQUAL 0)
        set_property(CACHE KELVANE_WEB_PREFIX PROPERTY VALUE "${_kelvane_prefix}")
    endif()
endif()
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVANE_WEB_PREFIX)
if(KELVANE_WEB_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${KELVANE_WEB_PREFIX}")
endif()
# Keep pkg-config away from the machine's own (Linux) .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${KELVANE_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# C++ exceptions are off in emscripten unless asked for (a throw would abort). They are emulated
# through JavaScript: -fwasm-exceptions cannot be combined with ASYNCIFY in this binaryen.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# The toolchain's own emulator (node --experimental-wasm-threads) is refused by current node, and
# the generated loader must not fetch() its .wasm under node.
get_filename_component(_kelvane_web_node "${CMAKE_CURRENT_LIST_DIR}/../scripts/web-node" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_kelvane_web_node}" CACHE FILEPATH "Runs a built .js under node" FORCE)

# $<LINK_LIBRARY:WHOLE_ARCHIVE,...> has no definition for this platform in CMake; wasm-ld takes
# the GNU options.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
