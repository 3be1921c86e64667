// The one pause for long work.
#include "platform/runtime/LongWork.h"

#include <utility>

namespace kv {

namespace {
LongWorkPause& Pause()
{
    static LongWorkPause pause;
    return pause;
}
} // namespace

void SetLongWorkPause(LongWorkPause pause)
{
    Pause() = std::move(pause);
}

void PauseInLongWork()
{
    if (Pause())
        Pause()();
}

} // namespace kv
