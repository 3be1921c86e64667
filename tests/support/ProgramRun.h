// Runs the built program as a child process on the headless backend, with an explicit
// environment, and collects its exit status, its trace and what it wrote to standard error.
#pragma once

#include "support/TraceReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kv::test {

struct ProgramRun {
    std::vector<std::string> arguments;
    std::string clock = "10:15";
    std::string screen = "1024x768";
    std::optional<std::string> answers; // unset: every box takes its cancel button
    std::optional<int> answerDelayMs;
    std::filesystem::path workingFolder; // empty: the test's own
    std::string program = KELVANE_PROGRAM;
};

struct ProgramResult {
    int exitStatus = -1; // -1 when the program did not exit normally
    Trace trace;
    std::string errorOutput;
    std::string output; // standard output
};

// Starts `run` without waiting for it; its trace, standard output and standard error go to `scratch`, a
// folder of the test's own. Returns the child's process id (negative when fork failed).
inline pid_t StartProgram(const ProgramRun& run, const std::filesystem::path& scratch)
{
    const std::string tracePath = (scratch / "trace.jsonl").string();
    const std::string errorPath = (scratch / "stderr.txt").string();
    const std::string outputPath = (scratch / "stdout.txt").string();
    std::filesystem::remove(tracePath);

    std::vector<std::string> environment = {
        "KELVANE_BACKEND=headless",
        "KELVANE_CLOCK=" + run.clock,
        "KELVANE_SCREEN=" + run.screen,
        "KELVANE_TRACE=" + tracePath,
    };
    if (run.answers)
        environment.push_back("KELVANE_ANSWERS=" + *run.answers);
    if (run.answerDelayMs)
        environment.push_back("KELVANE_ANSWER_DELAY_MS=" + std::to_string(*run.answerDelayMs));
    // Passed through so that sanitizer builds and font look-up behave as in the test itself.
    for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(run.program.c_str()));
    for (const std::string& argument : run.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        if (!run.workingFolder.empty() && ::chdir(run.workingFolder.c_str()) != 0)
            ::_exit(126);
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (error < 0 || ::dup2(error, STDERR_FILENO) < 0)
            ::_exit(126);
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

// Runs `run` to its end and collects what StartProgram left in `scratch`.
inline ProgramResult RunProgram(const ProgramRun& run, const std::filesystem::path& scratch)
{
    ProgramResult result;
    const pid_t child = StartProgram(run, scratch);
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return result;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else
        ADD_FAILURE() << "the program did not exit normally (status " << status << ")";
    // A run that ends before its backend starts (--help) writes no trace.
    if (std::filesystem::exists(scratch / "trace.jsonl"))
        result.trace = ReadTrace((scratch / "trace.jsonl").string());
    const auto readWhole = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    result.errorOutput = readWhole(scratch / "stderr.txt");
    result.output = readWhole(scratch / "stdout.txt");
    return result;
}

} // namespace kv::test
