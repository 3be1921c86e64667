// Runs the built program as a child process on the headless backend, with an explicit
// environment, and collects its exit status, its trace and what it wrote to standard error.
#pragma once

#include "support/ChildProcess.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

struct ProgramRun {
    std::vector<std::string> arguments;
    std::string clock = "10:15";
    std::string screen = "1024x768";
    std::optional<std::string> answers; // unset: every box takes its cancel button
    std::optional<int> answerDelayMs;
    std::optional<int> closeAtMs; // the user clicks the shown window's close box at this time
    std::filesystem::path workingFolder; // empty: the test's own
    std::string program = KELVANE_PROGRAM;
    std::string backend = "headless";
    std::vector<std::string> environment; // more NAME=VALUE settings
};

struct ProgramResult {
    int exitStatus = -1; // -1 when the program did not exit normally
    Trace trace;
    std::string errorOutput;
    std::string output; // standard output
};

// Starts `run` without waiting for it; its trace, standard output and standard error go to `scratch`, a
// folder of the test's own. Started() on the result tells whether the system could start it.
inline ChildProcess StartProgram(const ProgramRun& run, const std::filesystem::path& scratch)
{
    const std::filesystem::path tracePath = scratch / "trace.jsonl";
    std::filesystem::remove(tracePath);

    std::vector<std::string> environment = {
        "KELVANE_BACKEND=" + run.backend,
        "KELVANE_CLOCK=" + run.clock,
        "KELVANE_SCREEN=" + run.screen,
        "KELVANE_TRACE=" + Utf8Text(tracePath),
    };
    if (run.answers)
        environment.push_back("KELVANE_ANSWERS=" + *run.answers);
    if (run.answerDelayMs)
        environment.push_back("KELVANE_ANSWER_DELAY_MS=" + std::to_string(*run.answerDelayMs));
    if (run.closeAtMs)
        environment.push_back("KELVANE_CLOSE_AT_MS=" + std::to_string(*run.closeAtMs));
    // Passed through so that sanitizer builds and font look-up behave as in the test itself; a
    // Windows program also needs its system folders and its temporary folder.
    for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "SystemRoot",
             "windir", "SystemDrive", "TEMP", "TMP", "USERPROFILE", "APPDATA", "LOCALAPPDATA", "ComSpec"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    environment.insert(environment.end(), run.environment.begin(), run.environment.end());

    return ChildProcess({.program = run.program,
        .arguments = run.arguments,
        .environment = environment,
        .workingFolder = run.workingFolder,
        .outputFile = scratch / "stdout.txt",
        .errorFile = scratch / "stderr.txt"});
}

// Waits for a program StartProgram started and collects what it left in `scratch`.
inline ProgramResult FinishProgram(ChildProcess& child, const std::filesystem::path& scratch)
{
    ProgramResult result;
    if (const std::optional<int> status = child.Wait())
        result.exitStatus = *status;
    else
        ADD_FAILURE() << "the program did not exit normally (" << child.Ending() << ")";
    // A run that ends before its backend starts (--help) writes no trace.
    if (std::filesystem::exists(scratch / "trace.jsonl"))
        result.trace = ReadTrace(Utf8Text(scratch / "trace.jsonl"));
    const auto readWhole = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    result.errorOutput = readWhole(scratch / "stderr.txt");
    result.output = readWhole(scratch / "stdout.txt");
    return result;
}

// Runs `run` to its end and collects what it left in `scratch`.
inline ProgramResult RunProgram(const ProgramRun& run, const std::filesystem::path& scratch)
{
    ChildProcess child = StartProgram(run, scratch);
    if (!child.Started()) {
        ADD_FAILURE() << "cannot start " << run.program << ": " << child.Ending();
        return {};
    }
    return FinishProgram(child, scratch);
}

} // namespace kv::test
