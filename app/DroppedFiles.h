// The pictures a command line names.
#pragma once

#include <string>
#include <vector>

// Each name is followed by one space, as the joined arguments are (FileNames.h looks such a name
// up with and without it).
struct DroppedFiles {
    std::vector<std::string> names;
    bool several = false;
};

// The arguments joined by spaces when that names a file (one path split at its spaces); otherwise
// each argument on its own when two or more of them name files or folders; otherwise the joined
// name, whose box then says what is wrong with it. None without arguments.
DroppedFiles DroppedFilesOfCommandLine();
