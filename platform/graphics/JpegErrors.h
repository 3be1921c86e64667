// libjpeg's error handling in our terms: error_exit long-jumps back to the one setjmp of the
// running operation with the library's message code; the warnings that mean missing or damaged
// compressed data are noted, other warnings and trace messages are dropped.
#pragma once

#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

#include "platform/runtime/Exception.h"

#include <string>

namespace kv {

// Lives beside the libjpeg struct it serves; `manager` comes first so that the library's
// pointer to it is also a pointer to the whole.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int code;
    // The entropy decoder ran out of data, or met data it could not decode, and filled in the rest.
    bool dataMissing;
};

// Sets up `errors` and returns what goes into the `err` field of a libjpeg struct.
jpeg_error_mgr* UseJpegErrors(JpegErrors& errors);

// "JPEG エラー #code" as the user sees it.
std::string JpegErrorText(int code);

// The platform exception for the error that `info` has just long-jumped with: the user's text,
// and libjpeg's own wording of it as the developer detail.
Exception JpegException(j_common_ptr info);

} // namespace kv
