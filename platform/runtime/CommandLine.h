// The program's command line: ParamCount and ParamStr, and the splitting of a Windows
// command-line text into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Takes the process's arguments once, at start-up. On POSIX the arguments are argv[1..],
// counted up to the first empty one; ParamStr(0) is the running program's full path.
void SetCommandLine(int argc, const char* const* argv);
// For tests: the arguments after the program path, and the program path itself.
void SetCommandLine(std::vector<std::string> arguments, std::string programPath);

int ParamCount();
// ParamStr(0) is the program's full path; 1..ParamCount() the arguments; empty beyond.
std::string ParamStr(int index);

// Splits a Windows command-line text (code page 932) by the platform's rules: control bytes
// and spaces part arguments, "" where an argument would begin is skipped, quotes open and
// close quoted stretches and are dropped, a backslash is an ordinary byte, and the second byte
// of a double-byte character is never a space or a quote. The first element is the program
// path as written; the list stops at the first empty argument.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

} // namespace kv
