// Where the information page lies for the WebAssembly program: beside its loader (kelvane.js),
// in the build folder as in the page's own folder, which is all there is of an installation.
#include "platform/shell/InformationPage.h"

#include "platform/runtime/FileNames.h"
#include "platform/shell/FileAddress.h"

namespace kv {

std::vector<std::string> InformationPagePlaces(const std::string& programFile)
{
    return {WithoutDotSegments(ExtractFilePath(programFile) + InformationPageName, PathStyle::Posix)};
}

} // namespace kv
