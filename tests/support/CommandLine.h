// Hands the platform a command line the way the entry point does, from a program path and a list
// of arguments, for tests that run the program inside their own process.
#pragma once

#include "platform/runtime/CommandLine.h"

#include <string>
#include <vector>

namespace kv::test {

inline void SetCommandLine(const std::string& programPath, const std::vector<std::string>& arguments)
{
    kv::TakeCommandLine(programPath, arguments);
}

} // namespace kv::test
