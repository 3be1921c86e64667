// Where the information page lies on POSIX systems: beside the program in a build folder, and
// in share/kelvane/ of the installation prefix (the program is in its bin/).
#include "platform/shell/InformationPage.h"

#include "platform/runtime/FileNames.h"
#include "platform/shell/FileAddress.h"

namespace kv {

std::vector<std::string> InformationPagePlaces(const std::string& programFile)
{
    const std::string folder = ExtractFilePath(programFile);
    return {WithoutDotSegments(folder + InformationPageName, PathStyle::Posix),
        WithoutDotSegments(folder + "../share/kelvane/" + InformationPageName, PathStyle::Posix)};
}

} // namespace kv
