// Linux takes libheif, with libde265 and dav1d, from Debian's packages.
#include "platform/graphics/HeifFormats.h"

namespace kv {

std::span<const PictureFormat> HeifPictureFormats()
{
    return HeifReaderFormats();
}

} // namespace kv
