// Work that can take long (decoding a huge picture) pauses now and then for whoever needs the
// thread meanwhile. A page's program runs on the page's one thread, and the page would not
// answer while a picture of hundreds of megapixels decodes; its desktop sets the pause. Elsewhere
// nobody does, and a pause costs one check.
#pragma once

#include <functional>

namespace kv {

using LongWorkPause = std::function<void()>;

void SetLongWorkPause(LongWorkPause pause);
// Called between steps of long work (each buffer of a picture file read): runs the pause, if any.
void PauseInLongWork();

} // namespace kv
