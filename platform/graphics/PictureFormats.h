// The one table of the picture formats Kelvane reads: their names, the file names it accepts for
// them, their media types, and how a file's first bytes show which one it holds. Whatever names
// or picks a format (the drop check, TPicture's loading, the texts that list the formats, and the
// files outside the program that list them, checked against this table by the suite) asks here.
#pragma once

#include "platform/graphics/TGraphic.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kv {

struct PictureFormat {
    std::string_view name; // as the texts name it: "BMP"
    // The accepted extensions, lower case with their dot, the usual one first.
    std::span<const std::string_view> extensions;
    std::string_view mediaType; // "image/bmp"
    // Whether the file's first bytes (as many as there are, up to SignatureLength) are this format's.
    bool (*matches)(std::span<const std::uint8_t> head);
    // A file under one of this format's names whose content is no format's still goes to this
    // format's reader, which says itself what is wrong with it (the older formats' rule).
    bool readsUnknownContent;
    std::unique_ptr<TGraphic> (*create)();
};

// How many bytes of a file's start the signatures look at.
inline constexpr std::size_t SignatureLength = 16;

// Every format, in the order the texts list them.
[[nodiscard]] std::span<const PictureFormat> PictureFormats();

// The format whose extensions hold the extension of `fileName` (letter case ignored), or null.
[[nodiscard]] const PictureFormat* PictureFormatOfName(std::string_view fileName);

// The format that reads the file: for a name some format accepts, the format its first bytes
// show, whatever the name says; for content of no known format, the name's format when that reads
// unknown content. Null when the name is accepted by none, or the content is no picture Kelvane
// reads. A file that cannot be read goes to its name's format, whose reader reports why.
[[nodiscard]] const PictureFormat* PictureFormatOfFile(const std::string& fileName);

// "BMP、JPEG": the formats' names.
[[nodiscard]] std::string PictureFormatNames();
// "BMP (.bmp .dib)、JPEG (.jpg …)": each format with its extensions.
[[nodiscard]] std::string PictureFormatsWithExtensions();

} // namespace kv
