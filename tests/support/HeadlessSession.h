// One headless run for a test: the application on a HeadlessBackend (virtual clock, scripted
// answers) with a trace file of its own, shut down when the session ends. Declare it before any
// form the test builds on the stack, so the forms go first.
#pragma once

#include "platform/forms/TApplication.h"
#include "platform/services/HeadlessBackend.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/Utf8Path.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

class HeadlessSession {
public:
    explicit HeadlessSession(HeadlessOptions options = {})
        : HeadlessSession(std::make_unique<HeadlessBackend>(std::move(options)))
    {
    }

    explicit HeadlessSession(std::unique_ptr<Backend> backend)
    {
        m_tracePath = m_folder.Path() / "trace.jsonl";
        m_environment.Set("KELVANE_TRACE", Utf8Text(m_tracePath));
        Application->UseBackend(std::move(backend));
        Application->SetTitle("Kelvane");
    }

    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    ~HeadlessSession() { End(); }

    // Shuts the application down (forms freed, exit traced) and returns the exit status.
    int End()
    {
        if (!m_ended) {
            m_ended = true;
            m_exitCode = Application->Shutdown();
        }
        return m_exitCode;
    }

    // The trace lines written so far.
    std::vector<std::string> Trace() const
    {
        std::vector<std::string> lines;
        std::ifstream file(m_tracePath);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    // The lines of one event only.
    std::vector<std::string> Events(std::string_view event) const
    {
        const std::string tag = "\"event\":\"" + std::string(event) + "\"";
        std::vector<std::string> lines;
        for (const std::string& line : Trace())
            if (line.find(tag) != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // The virtual times of one event.
    std::vector<long long> Times(std::string_view event) const
    {
        std::vector<long long> times;
        for (const std::string& line : Events(event))
            times.push_back(Time(line));
        return times;
    }

    // The `t` of a trace line; every line starts with it.
    static long long Time(const std::string& line) { return std::stoll(line.substr(line.find(':') + 1)); }

private:
    TempFolder m_folder {"kelvane-forms-"};
    ScopedEnvironment m_environment;
    std::filesystem::path m_tracePath;
    bool m_ended = false;
    int m_exitCode = 0;
};

} // namespace kv::test
