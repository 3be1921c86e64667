// Beep and browser, handed to the backend and recorded in the trace. Which addresses may reach
// the browser is decided here, once for every backend (AddressPolicy).
#include "platform/shell/Shell.h"

#include "platform/backend/Trace.h"
#include "platform/forms/TApplication.h"
#include "platform/runtime/SysUtils.h"
#include "platform/shell/AddressPolicy.h"

namespace kv {

void MessageBeep(unsigned type)
{
    TraceEvent("beep", {{"type", (long long)type}});
    Application->GetBackend().Beep(type);
}

void ShellExecute(WindowId, const std::string& operation, const std::string& file, const std::string&,
    const std::string&, int)
{
    // Anything else is dropped without a word: the result is not reported.
    if (AnsiCompareText(operation, "OPEN") != 0 || !MayOpenAddress(file))
        return;
    TraceEvent("open", {{"address", file}});
    Application->GetBackend().OpenAddress(file);
}

} // namespace kv
