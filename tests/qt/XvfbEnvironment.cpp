// Starts the test program's Xvfb server before the first test and stops it after the last, so
// that every test of the program, in-process or a child program, shares one display.
#include "qt/XvfbServer.h"

#include <gtest/gtest.h>

namespace kv::test {

namespace {

XvfbServer* g_xvfb = nullptr;

class XvfbEnvironment : public testing::Environment {
public:
    void SetUp() override { g_xvfb = new XvfbServer; }
    void TearDown() override
    {
        delete g_xvfb;
        g_xvfb = nullptr;
    }
};

[[maybe_unused]] testing::Environment* const g_environment
    = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace

bool SharedXvfbRunning()
{
    return g_xvfb && g_xvfb->Running();
}

} // namespace kv::test
