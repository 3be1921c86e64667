// The program's command line: ParamCount and ParamStr, and the splitting of a Windows
// command-line text into arguments.
#pragma once

#include "platform/runtime/FileNames.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Takes the process's arguments once, at start-up. On POSIX the arguments are argv[1..] less
// the empty ones (an empty argument is no argument, as an empty quoted one on Windows), and
// ParamStr(0) is the program as it was started: argv[0] made absolute against the current
// folder, or found in PATH when it names no folder, as a shell found it. Symbolic links are
// not followed, so the name is the one the user ran. On Windows argv is not used: the
// arguments are the system's command line (GetCommandLineW, as UTF-8) split by
// SplitWindowsCommandLine, ParamStr(0) is the program file (GetModuleFileNameW), and standard
// output and error are switched to binary so that "\n" stays one byte.
void SetCommandLine(int argc, const char* const* argv);

// Takes a program path and arguments as they are (empty arguments dropped): the systems' halves
// of SetCommandLine end here, and so do tests that run the program inside their own process.
void TakeCommandLine(std::string programPath, std::vector<std::string> arguments);

int ParamCount();
// ParamStr(0) is the program's full path; 1..ParamCount() the arguments; empty beyond.
std::string ParamStr(int index);

// The file the running program was loaded from, every link followed: where its own modules lie.
std::string RunningProgramFile();

// Splits a Windows command-line text by the platform's rules: control bytes and spaces part
// arguments, "" where an argument would begin is skipped, quotes open and close quoted stretches
// and are dropped, a backslash is an ordinary byte, and in code page 932 the second byte of a
// double-byte character is never a space or a quote. The first element is the program path as
// written; an empty argument (a lone quote at the end) is no argument.
std::vector<std::string> SplitWindowsCommandLine(
    std::string_view commandLine, CodePage codePage = CodePage::Cp932);

} // namespace kv
