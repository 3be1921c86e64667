// Windows builds libheif and libde265 as DLLs and dav1d into libheif (scripts/library-deps.sh).
#include "platform/graphics/HeifFormats.h"

namespace kv {

std::span<const PictureFormat> HeifPictureFormats()
{
    return HeifReaderFormats();
}

} // namespace kv
