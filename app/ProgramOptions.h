// The options a user expects of any program typed into a shell or console: -h/--help and
// -V/--version, and a usage error for any other.
#pragma once

#include <optional>

// When the command line is one argument that begins with "-" and names no existing file: for
// -h/--help or -V/--version prints the usage (this system's) or the version on standard output
// and gives the exit status 0; for any other, a short usage error on standard error and 2.
// Otherwise nothing, and the argument is a picture like any other.
std::optional<int> AnswerProgramOption();
