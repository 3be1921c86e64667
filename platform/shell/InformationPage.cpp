// Finding the information page from the running program's own file.
#include "platform/shell/InformationPage.h"

#include "platform/runtime/CommandLine.h"
#include "platform/runtime/FileNames.h"
#include "platform/shell/FileAddress.h"

namespace kv {

std::string InformationPageFile()
{
    // The loaded file, links followed: a link to the program elsewhere still finds its page.
    std::string program = RunningProgramFile();
    if (program.empty())
        program = ParamStr(0);
    const std::vector<std::string> places = InformationPagePlaces(program);
    for (const std::string& place : places)
        if (IsRegularFile(place))
            return place;
    return places.back();
}

std::string InformationPageAddress()
{
    return FileAddress(InformationPageFile(), SystemPathStyle());
}

} // namespace kv
