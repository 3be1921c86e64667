// The screen object.
#include "platform/forms/TScreen.h"

#include "platform/backend/Backend.h"
#include "platform/forms/TApplication.h"

namespace kv {

namespace {
// Asks the application's backend at each call and caches nothing, so Application must be set
// before Width or Height is used.
TScreen theScreen;
}
TScreen* Screen = &theScreen;

int TScreen::Width() const
{
    return Application->GetBackend().PrimaryScreenSize().width;
}
int TScreen::Height() const
{
    return Application->GetBackend().PrimaryScreenSize().height;
}

} // namespace kv
