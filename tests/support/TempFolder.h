// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test ends.
#pragma once

#include "support/Folders.h"
#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kv::test {

class TempFolder {
public:
    explicit TempFolder(std::string_view stem = "kelvane-test-")
    {
        // Creating a folder that exists fails, so the name that is created is ours alone.
        static std::mt19937_64 random {std::random_device {}()};
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate
                = temporary / (std::string(stem) + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                m_path = candidate;
        }
        if (m_path.empty())
            ADD_FAILURE() << "cannot create a temporary folder in " << temporary;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        try {
            RemoveFolder(m_path);
        } catch (const std::filesystem::filesystem_error&) {
        }
    }

    const std::filesystem::path& Path() const { return m_path; }
    // The path of a name inside the folder, as UTF-8 text with the system's separators (a "/" in
    // `name` becomes "\\" on Windows, as the program expects its arguments).
    std::string operator/(const std::string& name) const
    {
        return Utf8Text((m_path / Utf8Path(name)).make_preferred());
    }

private:
    std::filesystem::path m_path;
};

// A file named by a path, or by UTF-8 text (TempFolder's names).
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    return ReadBytes(Utf8Path(path));
}
inline std::vector<std::uint8_t> ReadBytes(const char* path)
{
    return ReadBytes(Utf8Path(path));
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    WriteBytes(Utf8Path(path), bytes);
}
inline void WriteBytes(const char* path, const std::vector<std::uint8_t>& bytes)
{
    WriteBytes(Utf8Path(path), bytes);
}

} // namespace kv::test
