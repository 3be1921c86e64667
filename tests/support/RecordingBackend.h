// A headless backend that also keeps every box the program asks for, so a test can look at its
// caption, icon and buttons; the scripted user still answers each one.
#pragma once

#include "platform/services/HeadlessBackend.h"

#include <vector>

namespace kv::test {

class RecordingBackend : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    BoxId OpenBox(const BoxRequest& request) override
    {
        requests.push_back(request);
        return HeadlessBackend::OpenBox(request);
    }
    std::vector<BoxRequest> requests;
};

} // namespace kv::test
