// The rows of the formats table that libheif reads (HEIC, HEIF, AVIF), for the builds that carry
// it: a build without libheif has none, so that it claims no name or type it cannot read.
#pragma once

#include "platform/graphics/PictureFormats.h"

#include <span>

namespace kv {

[[nodiscard]] std::span<const PictureFormat> HeifPictureFormats();
// The rows themselves, compiled with the reader: what HeifPictureFormats gives where it is built.
[[nodiscard]] std::span<const PictureFormat> HeifReaderFormats();

} // namespace kv
