// The program's resources: form descriptions and bitmap files, registered by name when the
// program starts and looked up when a form is loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

void RegisterFormDescription(std::string name, std::string_view text);
// nullptr when there is no description of that name.
const std::string* FindFormDescription(std::string_view name);

void RegisterBitmapResource(std::string name, std::function<std::vector<std::uint8_t>()> makeFile);
// The bitmap file's bytes; raises "%s リソースが見つかりません" when there is none.
std::span<const std::uint8_t> FindBitmapResource(std::string_view name);

} // namespace kv
