// A backend that reaches up past the seam, for LayerIncludesRejectsAnOutsideInclude.
#include "platform/backend/Backend.h"
#include "platform/services/Trace.h"
