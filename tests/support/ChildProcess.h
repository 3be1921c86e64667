// Starts a program as a child process with its standard streams in files and waits for its end.
// The system's half is ChildProcess.posix.cpp (fork, execve) or ChildProcess.windows.cpp
// (CreateProcessW), in the test-support library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

struct ChildProcessOptions {
    std::string program; // UTF-8; a bare name is looked up in PATH only with the inherited environment
    std::vector<std::string> arguments; // after the program's own name
    std::optional<std::vector<std::string>> environment; // NAME=value each; unset: ours
    std::filesystem::path workingFolder; // empty: ours
    std::filesystem::path outputFile; // standard output; empty: discarded
    std::filesystem::path errorFile; // standard error; empty: discarded
};

class ChildProcess {
public:
    // Starts the program; Started() tells whether the system could.
    explicit ChildProcess(const ChildProcessOptions& options);
    ChildProcess(ChildProcess&& other) noexcept
        : m_process(other.m_process)
        , m_started(other.m_started)
        , m_status(other.m_status)
        , m_ending(std::move(other.m_ending))
    {
        other.m_process = 0;
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess() { Wait(); }

    bool Started() const { return m_started; }
    // The system's number for the process while it runs (to find its windows), 0 when not started.
    std::uint32_t ProcessId() const;

    // Waits for the program's end: its exit status, or nothing when it was ended by a signal or an
    // exception, or never started. Ending() then says how it ended.
    std::optional<int> Wait();
    // The same, waiting at most `milliseconds`: a program still running then is killed (the test
    // found it hanging), nothing is returned and Ending() says so.
    std::optional<int> WaitAtMost(int milliseconds);
    const std::string& Ending() const { return m_ending; }

private:
    std::intptr_t m_process = 0; // the process id or handle until waited for
    bool m_started = false;
    std::optional<int> m_status;
    std::string m_ending;
};

} // namespace kv::test
