// The shell's address policy: web addresses and the program's own information page, nothing else.
#include "platform/shell/AddressPolicy.h"

#include "platform/runtime/FileNames.h"
#include "platform/runtime/SysUtils.h"
#include "platform/shell/FileAddress.h"
#include "platform/shell/InformationPage.h"

namespace kv {

namespace {

bool StartsWithScheme(std::string_view address, std::string_view scheme)
{
    return address.size() > scheme.size() && AnsiCompareText(address.substr(0, scheme.size()), scheme) == 0;
}

} // namespace

bool IsWebAddress(std::string_view address)
{
    return StartsWithScheme(address, "http://") || StartsWithScheme(address, "https://");
}

bool MayOpenAddress(std::string_view address, const std::string& ownPage)
{
    if (IsWebAddress(address))
        return true;
    const PathStyle style = SystemPathStyle();
    const std::optional<std::string> path = PathOfFileAddress(address, style);
    // Without a page of its own the program opens no file: address at all.
    if (!path || ownPage.empty())
        return false;
    if (*path == ownPage)
        return true;
    // Reached when the spelling differs, as in "/k/x/../info.html" for "/k/info.html". The text
    // rule alone is not enough: if x is a link, the system's ".." leads elsewhere, so IsSameFile
    // must agree.
    return WithoutDotSegments(*path, style) == ownPage && IsSameFile(*path, ownPage);
}

bool MayOpenAddress(std::string_view address)
{
    return MayOpenAddress(address, InformationPageFile());
}

} // namespace kv
