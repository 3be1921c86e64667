// The command line on POSIX systems: argv as the shell passed it, and the program's paths.
#include "platform/runtime/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

// Where a shell found a program named without a folder: the first PATH entry holding an
// executable file of that name (an empty entry is the current folder).
std::string FindInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view entries = path ? path : "";
    for (;;) {
        const std::size_t colon = entries.find(':');
        std::string folder(entries.substr(0, colon));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat status { };
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        entries.remove_prefix(colon + 1);
    }
}

std::string CurrentFolder()
{
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return {};
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

// argv[0] as a full path, links left as they are; the loaded file when argv[0] tells nothing.
std::string StartedProgramPath(const char* argv0)
{
    std::string path = argv0 ? argv0 : "";
    if (!path.empty() && path.find('/') == std::string::npos)
        path = FindInPath(path);
    if (path.empty())
        return RunningProgramFile();
    if (path.front() == '/')
        return path;
    while (path.starts_with("./"))
        path.erase(0, 2);
    const std::string folder = CurrentFolder();
    if (folder.empty())
        return RunningProgramFile();
    return folder == "/" ? "/" + path : folder + "/" + path;
}

} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    TakeCommandLine(StartedProgramPath(argc > 0 ? argv[0] : nullptr), std::move(arguments));
}

std::string RunningProgramFile()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || std::size_t(length) >= path.size())
        return {};
    path.resize(std::size_t(length));
    return path;
}

} // namespace kv
