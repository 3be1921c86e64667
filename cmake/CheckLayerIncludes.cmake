# Fails when a file of application code includes something outside its reach: the C++ standard
# library, platform/, its own folder and, for app/ only, the layers below it (frame/,
# presentation/, output/). Inside platform/ each folder includes only its own and the folders
# below it (the system's and the libraries' headers are its own business): the seam in backend/
# and the backends below it know nothing of the services above it.
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckLayerIncludes.cmake
set(STANDARD_HEADERS
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution expected filesystem format forward_list fstream functional
    future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
    map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
    ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
    stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
    type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
    version)
set(LAYER_REACH
    "app|app platform frame presentation output"
    "frame|frame platform"
    "presentation|presentation platform"
    "output|output platform")

set(violations "")
foreach(entry IN LISTS LAYER_REACH)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 layer)
    list(GET entry 1 reach)
    string(REPLACE " " ";" reach "${reach}")
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            set(allowed FALSE)
            if(line MATCHES "<([^>]+)>")
                list(FIND STANDARD_HEADERS "${CMAKE_MATCH_1}" found)
                if(NOT found EQUAL -1)
                    set(allowed TRUE)
                endif()
            elseif(line MATCHES "\"([^/\"]+)/[^\"]+\"")
                list(FIND reach "${CMAKE_MATCH_1}" found)
                if(NOT found EQUAL -1)
                    set(allowed TRUE)
                endif()
            endif()
            if(NOT allowed)
                file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
                string(STRIP "${line}" line)
                string(APPEND violations "  ${name}: ${line}\n")
            endif()
        endforeach()
    endforeach()
endforeach()

set(PLATFORM_REACH
    "runtime|runtime"
    "graphics|graphics runtime"
    "backend|backend runtime"
    "services|services backend runtime"
    "forms|forms dialogs shell services backend graphics runtime"
    "dialogs|forms dialogs shell services backend graphics runtime"
    "shell|forms dialogs shell services backend graphics runtime")
foreach(entry IN LISTS PLATFORM_REACH)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 layer)
    list(GET entry 1 reach)
    string(REPLACE " " ";" reach "${reach}")
    file(GLOB_RECURSE files "${SOURCE_DIR}/platform/${layer}/*.h" "${SOURCE_DIR}/platform/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            if(line MATCHES "\"platform/([^/\"]+)/")
                list(FIND reach "${CMAKE_MATCH_1}" found)
                if(found EQUAL -1)
                    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
                    string(STRIP "${line}" line)
                    string(APPEND violations "  ${name}: ${line}\n")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Code reaches outside its layers:\n${violations}")
endif()
message(STATUS "Every layer includes only the standard library and the layers within its reach")
