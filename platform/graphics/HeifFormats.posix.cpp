// Linux takes libheif, with libde265 and dav1d, from Debian's packages; the WebAssembly program
// builds them from the same Debian source packages (scripts/library-deps.sh web). Both offer the
// rows of HeifReaderFormats.cpp, as the Windows program does.
#include "platform/graphics/HeifFormats.h"

namespace kv {

std::span<const PictureFormat> HeifPictureFormats()
{
    return HeifReaderFormats();
}

} // namespace kv
