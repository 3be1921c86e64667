// The EXIF orientation tag of a photo: how its pixels are stored turned or mirrored against the
// upright picture. ReadExifOrientation reads it from an APP1 segment's bytes; PictureOrientation
// maps the pixels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kv {

// EXIF's values, by what showing the stored pixels upright takes: 1 nothing; 2 mirroring left to
// right; 3 a half turn; 4 mirroring top to bottom; 5 mirroring along the top-left to bottom-right
// diagonal; 6 a quarter turn clockwise; 7 mirroring along the other diagonal; 8 a quarter turn
// anticlockwise.
inline constexpr int UprightOrientation = 1;

// The first bytes of an APP1 segment that holds EXIF data.
inline constexpr std::array<std::uint8_t, 6> ExifSignature = {'E', 'x', 'i', 'f', 0, 0};

// The orientation (1–8) in an APP1 segment's payload (the bytes after its length): the signature,
// a TIFF header (II or MM), its first directory (IFD0) and there the tag 0x0112, one SHORT.
// Anything else counts as 1 without complaint: another kind of segment, one cut short or damaged,
// an offset that leads outside it, no such tag, a value outside 1–8. A photo whose tag cannot be
// read is shown as it is stored, as before the tag was read at all.
[[nodiscard]] int ReadExifOrientation(std::span<const std::uint8_t> segment);

} // namespace kv
