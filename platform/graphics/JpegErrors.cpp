// libjpeg error manager that long-jumps instead of exiting; see JpegErrors.h.
#include "platform/graphics/JpegErrors.h"

#include "platform/runtime/Format.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/Texts.h"

#include <jerror.h>

namespace kv {

namespace {

[[noreturn]] void LeaveWithCode(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->code = info->err->msg_code;
    std::longjmp(errors->jump, 1);
}

// Warnings (a file that ends early, a bad marker that the library skips) are not failures:
// the library goes on and fills in what is missing. Those that say it filled in pixels are
// noted. The end of the file alone is not among them: a file that lacks only its end marker
// holds the whole picture, and the decoder meets the end marker it puts in instead, and warns
// of that, only when it still needs data.
void NoteMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        reinterpret_cast<JpegErrors*>(info->err)->dataMissing = true;
        break;
    default:
        break;
    }
}
void IgnoreOutput(j_common_ptr) { }

} // namespace

jpeg_error_mgr* UseJpegErrors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveWithCode;
    errors.manager.emit_message = NoteMessage;
    errors.manager.output_message = IgnoreOutput;
    errors.code = 0;
    errors.dataMissing = false;
    return &errors.manager;
}

std::string JpegErrorText(int code)
{
    return FormatText(Texts::JpegError, {code});
}

Exception JpegException(j_common_ptr info)
{
    char detail[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, detail);
    const int code = reinterpret_cast<JpegErrors*>(info->err)->code;
    // Memory the library could not have (from the system, or within its limit) is the
    // platform's out-of-memory error, as for any other buffer.
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        return OutOfMemoryError(detail);
    return Exception(JpegErrorText(code), detail);
}

} // namespace kv
