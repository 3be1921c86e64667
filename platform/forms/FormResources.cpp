// The table of named resources.
#include "platform/forms/FormResources.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <map>

namespace kv {

namespace {
// Keeps form descriptions and bitmap files in two maps by exact name. Registering a name again
// replaces its entry, and a bitmap's bytes are built by its function at the first lookup, then
// kept.
struct BitmapResource {
    std::function<std::vector<std::uint8_t>()> make;
    std::vector<std::uint8_t> bytes; // made on first use
    bool made = false;
};

std::map<std::string, std::string, std::less<>>& Descriptions()
{
    // Created on first call, so registration works even from another file's static initialiser.
    static std::map<std::string, std::string, std::less<>> descriptions;
    return descriptions;
}

std::map<std::string, BitmapResource, std::less<>>& Bitmaps()
{
    static std::map<std::string, BitmapResource, std::less<>> bitmaps;
    return bitmaps;
}
} // namespace

void RegisterFormDescription(std::string name, std::string_view text)
{
    Descriptions()[std::move(name)] = text;
}

const std::string* FindFormDescription(std::string_view name)
{
    // The pointer refers to the map's own string and stays valid while other names are added.
    auto found = Descriptions().find(name);
    return found == Descriptions().end() ? nullptr : &found->second;
}

void RegisterBitmapResource(std::string name, std::function<std::vector<std::uint8_t>()> makeFile)
{
    Bitmaps()[std::move(name)] = BitmapResource {std::move(makeFile), {}, false};
}

std::span<const std::uint8_t> FindBitmapResource(std::string_view name)
{
    auto found = Bitmaps().find(name);
    if (found == Bitmaps().end())
        throw Exception(FormatText(Texts::ResourceNotFound, {name}), "no bitmap resource");
    BitmapResource& resource = found->second;
    if (!resource.made) {
        resource.bytes = resource.make();
        // Set only after make returns: if it throws, the next lookup tries again. An empty result
        // still counts as made.
        resource.made = true;
    }
    return resource.bytes;
}

} // namespace kv
