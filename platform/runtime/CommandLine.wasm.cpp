// The command line of the WebAssembly program: argv as the loader passed it (under node, the
// arguments after the script's name; emscripten's argv[0] is the script as node was given it,
// made absolute here as on POSIX systems).
// The program's file is its .js loader: under node the script node runs, in a page the loader
// in the root of the program's own file system.
#include "platform/runtime/CommandLine.h"

#include <emscripten.h>

#include <cstring>
#include <unistd.h>

namespace kv {

namespace {

// The loader's path, written to `buffer` when it fits in `size` bytes; returns its length in
// bytes. Absolute when `follow` is 0, every link followed when it is 1. A page's program is
// /kelvane.js in its own file system.
// clang-format off
EM_JS(int, KelvaneLoaderPath, (int follow, char* buffer, int size), {
    var path = '/kelvane.js';
    if (typeof process == 'object' && process.argv && process.argv.length > 1) {
        path = require('path').resolve(process.argv[1]);
        if (follow) {
            try {
                path = require('fs').realpathSync(path);
            } catch (e) {
            }
        }
    }
    var length = lengthBytesUTF8(path);
    if (length < size)
        stringToUTF8(path, buffer, size);
    return length;
});
// clang-format on

std::string LoaderPath(bool follow)
{
    std::string path(4096, '\0');
    for (;;) {
        const int length = KelvaneLoaderPath(follow ? 1 : 0, path.data(), int(path.size()));
        if (std::size_t(length) < path.size()) {
            path.resize(std::size_t(length));
            return path;
        }
        path.resize(std::size_t(length) + 1);
    }
}

} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    // argv[0] is the script as node was given it, which node found from the current folder (never
    // in PATH); links are not followed, so the name is the one the user ran.
    std::string program = argc > 0 && argv[0] ? argv[0] : "";
    if (program.empty() || program == "./this.program")
        program = LoaderPath(false);
    if (program.front() != '/') {
        while (program.starts_with("./"))
            program.erase(0, 2);
        std::string folder(4096, '\0');
        if (::getcwd(folder.data(), folder.size())) {
            folder.resize(std::strlen(folder.c_str()));
            program = folder == "/" ? "/" + program : folder + "/" + program;
        } else {
            program = LoaderPath(false);
        }
    }
    TakeCommandLine(program, std::move(arguments));
}

std::string RunningProgramFile()
{
    return LoaderPath(true);
}

} // namespace kv
