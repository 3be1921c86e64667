// UTF-8 text to a file-system path and back. Our strings are UTF-8 on every system, but on
// Windows the standard library reads a narrow path byte by byte (写真 becomes six characters):
// every test path that may hold more than ASCII goes through these two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::test {

inline std::filesystem::path Utf8Path(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8Text(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace kv::test
