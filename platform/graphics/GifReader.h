// Reading GIF files with giflib into a picture record: the screen and the first image's
// descriptor when the file is loaded, and the pixels of one region at each draw, decoded afresh
// from the file.
#pragma once

#include "platform/graphics/PictureRecord.h"

#include <cstdint>
#include <span>
#include <string>

namespace kv {

// The limits set on purpose: a logical screen, or a first image, declaring more pixels is refused
// at loading, before any pixel is decoded (a hostile file declaring 65535 × 65535 over a few
// bytes). Only the image's part on the screen is shown; its lines are decoded whole.
inline constexpr std::uint64_t GifMaximumPixels = std::uint64_t(1) << 27; // width × height
// How many extension blocks before the first image are looked through.
inline constexpr int GifMaximumExtensions = 100000;

// "GIF87a" or "GIF89a".
[[nodiscard]] bool IsGifSignature(std::span<const std::uint8_t> head);

// Opens the file and reads up to the first image's descriptor: the screen's size, the image's
// place and colours, its transparent colour. Raises the GIF error naming the file when they
// cannot be read. The record is the logical screen as a viewer shows an animation's first frame:
// the first image at its place, transparent elsewhere (the screen's background colour is not
// painted, as browsers do not), its transparent colour transparent; the pipeline composites all of
// it over white. Each region read decodes the image's lines down to the region's last (through
// every pass of an interlaced image), keeping only the region's part.
[[nodiscard]] PictureRecord ReadGifFile(const std::string& fileName);

} // namespace kv
