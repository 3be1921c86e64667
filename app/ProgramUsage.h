// The parts of the --help text that differ between the systems: how the program is started
// there, and which backends it can choose.
#pragma once

#include <string>
#include <string_view>

struct ProgramUsage {
    // Lines after the option list, each ending in "\n"; may be empty.
    std::string starting;
    // The values KELVANE_BACKEND takes, and its default, for the environment list.
    std::string_view backends;
    std::string_view backendDefault;
};

const ProgramUsage& ThisSystemsUsage();
