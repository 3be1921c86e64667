// Includes the system's header directly instead of the shared one.
#include "platform/runtime/FileNames.h"

#include <windows.h>
