// Lets a desktop backend run until `done` holds: a bounded number of short waits (not a timing
// check), events left queued for `done` to take.
#pragma once

#include "platform/backend/Backend.h"

namespace kv::test {

template <typename Condition> bool PumpBackend(Backend& backend, Condition done)
{
    for (int round = 0; round < 200; ++round) {
        if (done())
            return true;
        backend.WaitUntil(backend.NowMs() + 20);
    }
    return done();
}

} // namespace kv::test
