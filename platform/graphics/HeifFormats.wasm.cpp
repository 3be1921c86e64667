// libheif and its decoders are not built for this system yet: no HEIF rows.
#include "platform/graphics/HeifFormats.h"

namespace kv {

std::span<const PictureFormat> HeifPictureFormats()
{
    return {};
}

} // namespace kv
