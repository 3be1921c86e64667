// The information page's base address: the build's setting, or the page installed with the program.
#include "app/InfoPage.h"

#include "platform/shell/InformationPage.h"

std::string InfoPageBaseAddress()
{
    if (*InfoPageUrl != '\0')
        return InfoPageUrl;
    return kv::InformationPageAddress() + InfoPageQuery;
}
