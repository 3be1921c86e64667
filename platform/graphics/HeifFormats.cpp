// The HEIC, HEIF and AVIF rows. Every build has libheif: Linux Debian's, the Windows and
// WebAssembly programs their own from the same source packages (scripts/library-deps.sh).
#include "platform/graphics/HeifFormats.h"

#include "platform/graphics/HeifReader.h"
#include "platform/graphics/TPipelinePicture.h"

namespace kv {

namespace {

std::unique_ptr<TGraphic> CreateHeif()
{
    return std::make_unique<TPipelinePicture>(ReadHeifFile);
}

// A major brand of neither kind (mif1, msf1) may hold either: the HEIF row takes it.
bool IsOtherHeifSignature(std::span<const std::uint8_t> head)
{
    return IsHeifSignature(head) && !IsHeicSignature(head) && !IsAvifSignature(head);
}

constexpr std::string_view HeicExtensions[] = {".heic"};
constexpr std::string_view HeifExtensions[] = {".heif"};
constexpr std::string_view AvifExtensions[] = {".avif"};

const PictureFormat Formats[] = {
    {"HEIC", HeicExtensions, "image/heic", IsHeicSignature, false, CreateHeif},
    {"HEIF", HeifExtensions, "image/heif", IsOtherHeifSignature, false, CreateHeif},
    {"AVIF", AvifExtensions, "image/avif", IsAvifSignature, false, CreateHeif},
};

} // namespace

std::span<const PictureFormat> HeifPictureFormats()
{
    return Formats;
}

} // namespace kv
