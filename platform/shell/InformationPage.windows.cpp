// Where the information page lies on Windows: beside kelvane.exe, in the build folder, the
// installer's folder and the zip's folder alike.
#include "platform/shell/InformationPage.h"

#include "platform/runtime/FileNames.h"
#include "platform/shell/FileAddress.h"

namespace kv {

std::vector<std::string> InformationPagePlaces(const std::string& programFile)
{
    return {WithoutDotSegments(ExtractFilePath(programFile) + InformationPageName, PathStyle::Windows)};
}

} // namespace kv
