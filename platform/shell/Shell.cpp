// Beep and browser, handed to the backend and recorded in the trace. Which addresses may reach
// the browser is decided here, once for every backend (AddressPolicy).
#include "platform/shell/Shell.h"

#include "platform/forms/TApplication.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Texts.h"
#include "platform/services/Trace.h"
#include "platform/shell/AddressPolicy.h"
#include "platform/shell/FileAddress.h"

namespace kv {

void MessageBeep(unsigned type)
{
    TraceEvent("beep", {{"type", (long long)type}});
    Application->GetBackend().Beep(type);
}

void ShellExecute(WindowId, const std::string& operation, const std::string& file, const std::string&,
    const std::string&, int)
{
    // Anything else is dropped without a word.
    if (AnsiCompareText(operation, "OPEN") != 0 || !MayOpenAddress(file))
        return;
    TraceEvent("open", {{"address", file}});
    const std::string localFile = PathOfFileAddress(file, SystemPathStyle()).value_or("");
    if (!Application->GetBackend().OpenAddress(file, localFile))
        throw Exception(FormatText(Texts::AddressCannotOpen, {localFile.empty() ? file : localFile}));
}

} // namespace kv
