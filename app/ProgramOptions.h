// The two options a user expects of any program typed into a shell or console: --help and --version.
#pragma once

#include <optional>

// When the command line is exactly "--help" or "--version" and no file of that name exists,
// prints the usage (this system's) or the version on standard output and gives the exit status (0); otherwise
// nothing, and the argument is a picture like any other.
std::optional<int> AnswerProgramOption();
