// Implements FileNames.h under another name: a reader looking for its twin does not find it.
#include "platform/runtime/FileNames.h"
