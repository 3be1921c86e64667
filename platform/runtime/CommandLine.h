// The program's command line: ParamCount and ParamStr, and the splitting of a Windows
// command-line text into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Takes the process's arguments once, at start-up. On POSIX the arguments are argv[1..] less
// the empty ones (an empty argument is no argument, as an empty quoted one on Windows), and
// ParamStr(0) is the program as it was started: argv[0] made absolute against the current
// folder, or found in PATH when it names no folder, as a shell found it. Symbolic links are
// not followed, so the name is the one the user ran.
void SetCommandLine(int argc, const char* const* argv);

int ParamCount();
// ParamStr(0) is the program's full path; 1..ParamCount() the arguments; empty beyond.
std::string ParamStr(int index);

// The file the running program was loaded from, every link followed: where its own modules lie.
std::string RunningProgramFile();

// Splits a Windows command-line text (code page 932) by the platform's rules: control bytes
// and spaces part arguments, "" where an argument would begin is skipped, quotes open and
// close quoted stretches and are dropped, a backslash is an ordinary byte, and the second byte
// of a double-byte character is never a space or a quote. The first element is the program
// path as written; an empty argument (a lone quote at the end) is no argument.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

} // namespace kv
