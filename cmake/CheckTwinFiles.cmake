# Fails when a system's twin breaks the naming that lets a reader find it: NAME.posix.cpp,
# NAME.windows.cpp and NAME.wasm.cpp implement NAME.h, which lies beside them and is their first
# include; and no file but platform/runtime/Win32Api.h includes <windows.h> itself.
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckTwinFiles.cmake
# tests/data/ holds fixtures (this check's own among them), not code of ours.
set(FOLDERS app frame presentation output platform tests fuzz bench)

set(violations "")
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE twins "${SOURCE_DIR}/${folder}/*.posix.cpp" "${SOURCE_DIR}/${folder}/*.windows.cpp"
        "${SOURCE_DIR}/${folder}/*.wasm.cpp")
    list(FILTER twins EXCLUDE REGEX "^${SOURCE_DIR}/tests/data/")
    foreach(file IN LISTS twins)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        get_filename_component(directory "${file}" DIRECTORY)
        get_filename_component(fileName "${file}" NAME)
        string(REGEX REPLACE "\\.(posix|windows|wasm)\\.cpp$" "" base "${fileName}")
        if(NOT EXISTS "${directory}/${base}.h")
            string(APPEND violations "  ${name}: no ${base}.h beside it\n")
            continue()
        endif()
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include" LIMIT_COUNT 1)
        if(NOT includes MATCHES "[\"/]${base}\\.h\"")
            string(APPEND violations "  ${name}: its first include is not ${base}.h\n")
        endif()
    endforeach()

    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    list(FILTER sources EXCLUDE REGEX "^${SOURCE_DIR}/tests/data/")
    foreach(file IN LISTS sources)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        if(name STREQUAL "platform/runtime/Win32Api.h")
            continue()
        endif()
        file(STRINGS "${file}" windowsIncludes REGEX "^[ \t]*#[ \t]*include[ \t]*<[Ww]indows\\.h>")
        if(windowsIncludes)
            string(APPEND violations "  ${name}: includes <windows.h>, not platform/runtime/Win32Api.h\n")
        endif()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Twin files out of line:\n${violations}")
endif()
message(STATUS "Every twin implements the header of its name; <windows.h> comes through Win32Api.h")
