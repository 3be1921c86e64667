// libjpeg error manager that long-jumps instead of exiting; see JpegErrors.h.
#include "platform/graphics/JpegErrors.h"

#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

namespace kv {

namespace {

[[noreturn]] void LeaveWithCode(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->code = info->err->msg_code;
    std::longjmp(errors->jump, 1);
}

// Warnings (a file that ends early, a bad marker that the library skips) are not failures:
// the library goes on and fills in what is missing.
void IgnoreMessage(j_common_ptr, int) { }
void IgnoreOutput(j_common_ptr) { }

} // namespace

jpeg_error_mgr* UseJpegErrors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveWithCode;
    errors.manager.emit_message = IgnoreMessage;
    errors.manager.output_message = IgnoreOutput;
    errors.code = 0;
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
    return Exception(JpegErrorText(reinterpret_cast<JpegErrors*>(info->err)->code), detail);
}

} // namespace kv
