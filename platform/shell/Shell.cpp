// Beep and browser, handed to the backend and recorded in the trace.
#include "platform/shell/Shell.h"

#include "platform/backend/Trace.h"
#include "platform/forms/TApplication.h"
#include "platform/runtime/SysUtils.h"

namespace kv {

void MessageBeep(unsigned type)
{
    TraceEvent("beep", {{"type", (long long)type}});
    Application->GetBackend().Beep(type);
}

void ShellExecute(WindowId, const std::string& operation, const std::string& file, const std::string&,
    const std::string&, int)
{
    if (AnsiCompareText(operation, "OPEN") != 0)
        return;
    TraceEvent("open", {{"address", file}});
    Application->GetBackend().OpenAddress(file);
}

} // namespace kv
