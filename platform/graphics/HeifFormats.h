// The rows of the formats table that libheif reads (HEIC, HEIF, AVIF).
#pragma once

#include "platform/graphics/PictureFormats.h"

#include <span>

namespace kv {

[[nodiscard]] std::span<const PictureFormat> HeifPictureFormats();

} // namespace kv
