// The files the platform says it wrote while one of these stands: run services of a test's own
// (platform/runtime/RunServices.h), handed down for its lifetime.
#pragma once

#include "platform/runtime/RunServices.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

class WrittenFiles final : public RunServices {
public:
    WrittenFiles() { HandDownRunServices(this); }
    ~WrittenFiles() override { HandDownRunServices(nullptr); }
    WrittenFiles(const WrittenFiles&) = delete;
    WrittenFiles& operator=(const WrittenFiles&) = delete;

    void FileWritten(const std::string& path, std::uintmax_t bytes) override
    {
        files.emplace_back(path, bytes);
    }
    void FontOpened(const std::string&) override { }
    void PauseInLongWork() override { }

    std::vector<std::pair<std::string, std::uintmax_t>> files; // name and size, in order
};

} // namespace kv::test
