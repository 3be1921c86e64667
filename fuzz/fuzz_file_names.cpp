// Fuzz target: the file-name routines under both code-page rules. Folder part and name part put
// together give the name back; the extension is a tail of the name; changing the extension to
// itself gives the name back.
#include "platform/runtime/FileNames.h"

#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    for (const kv::FileNameRules& rules : {kv::WindowsFileNames, kv::PosixFileNames}) {
        const std::string path = kv::ExtractFilePath(name, rules);
        Check(path + kv::ExtractFileName(name, rules) == name);
        const std::string extension = kv::ExtractFileExt(name, rules);
        Check(name.ends_with(extension));
        Check(extension.empty() || extension[0] == '.');
        Check(kv::ChangeFileExt(name, extension, rules) == name);
        Check(kv::ChangeFileExt(name, ".jpg", rules).ends_with(".jpg"));
        for (std::size_t i = 0; i < size && i < 64; ++i)
            kv::IsTrailingByte(name, i, rules.codePage);
    }
    return 0;
}
