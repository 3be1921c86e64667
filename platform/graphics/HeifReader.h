// Reading HEIF files (HEIC through libde265, AVIF through dav1d) with libheif into a picture
// record: the primary image's headers when the file is loaded, and the whole picture decoded at
// the first draw (libheif decodes no less), kept for the draws after it.
#pragma once

#include "platform/graphics/PictureRecord.h"

#include <cstdint>
#include <span>
#include <string>

namespace kv {

// The limits set on purpose, so that a hostile file (a grid of thousands of tiles, a huge
// declared size over a few bytes) is refused when it is loaded, before anything is decoded:
// libheif's own limit on each side of an image (heif_context_set_maximum_image_size_limit; its
// square also bounds the pixels that libheif decodes for one picture, tiles included),
inline constexpr int HeifMaximumSide = 16384;
// the items the file's meta box may list (images, tiles, metadata: a 48 MP iPhone photo has a few
// hundred; each tile is a decode, and 4096 tiny tiles took 2.6 s),
inline constexpr std::uint32_t HeifMaximumItems = 2000;
// and what decoding may take at most: the decoder's picture, libheif's planes and the
// interleaved pixels, each counted as whole (4:4:4) planes of the picture's bit depth (a 12 MP
// photo: 108 MB; 8-bit pictures up to about 49 MP, 10-bit ones or 8-bit with alpha to 25–37 MP).
inline constexpr std::uint64_t HeifMaximumDecodingBytes = std::uint64_t(448) << 20;

// An ISO base media file whose ftyp box names a HEIF or AVIF brand first.
[[nodiscard]] bool IsHeifSignature(std::span<const std::uint8_t> head);
[[nodiscard]] bool IsHeicSignature(std::span<const std::uint8_t> head); // heic heix hevc hevx heim heis
[[nodiscard]] bool IsAvifSignature(std::span<const std::uint8_t> head); // avif avis

// Opens the file and reads the primary image's headers: its size as shown (libheif turns and
// mirrors it by its irot and imir properties, so the record is upright and the EXIF orientation
// is not read), alpha (an auxiliary alpha image), and the colours of its colr box: an ICC profile
// (prof, rICC) or nclx values turned into a profile. Raises the HEIF error naming the file when
// the file cannot be read or is over the limits. The pixels are decoded at the first read, 10-
// and 12-bit samples rounded to 8 bits; a decoding failure raises the incomplete-picture error.
[[nodiscard]] PictureRecord ReadHeifFile(const std::string& fileName);

} // namespace kv
