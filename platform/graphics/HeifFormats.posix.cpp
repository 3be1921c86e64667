<<<<<<< HEAD
// Linux takes libheif, with libde265 and dav1d, from Debian's packages.
=======
// Linux and the WebAssembly program read HEIF through libheif with libde265 and dav1d, built from
// the same Debian source packages (scripts/library-deps.sh web), so both offer the same rows.
>>>>>>> main
#include "platform/graphics/HeifFormats.h"

namespace kv {

std::span<const PictureFormat> HeifPictureFormats()
{
    return HeifReaderFormats();
}

} // namespace kv
