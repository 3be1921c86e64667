// A FreeType stream over ReadOnlyFile: FreeType reads the font a piece at a time, as from its own
// streams, and no exception of ours crosses its C code.
#include "platform/graphics/FontFace.h"

#include "platform/runtime/ReadOnlyFile.h"
#include "platform/runtime/RunServices.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace kv {

namespace {

// The stream and the file it reads, freed together when FreeType closes the stream.
struct FontStream {
    FT_StreamRec stream {};
    ReadOnlyFile file;
    bool readFailed = false;

    explicit FontStream(ReadOnlyFile opened)
        : file(std::move(opened))
    {
    }
};

// FreeType's read: a count of 0 is a seek, which answers 0 when the offset is inside the file.
unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    auto* font = static_cast<FontStream*>(stream->descriptor.pointer);
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    try {
        const std::size_t got = font->file.ReadAt(offset, std::span<std::uint8_t>(buffer, count));
        font->readFailed = font->readFailed || (got < count && offset + got < stream->size);
        return got;
    } catch (...) {
        font->readFailed = true;
        return 0; // a short read: FreeType reports the font as broken
    }
}

void CloseStream(FT_Stream stream)
{
    std::unique_ptr<FontStream> font(static_cast<FontStream*>(stream->descriptor.pointer));
}

} // namespace

FT_Error OpenFontFace(FT_Library library, const std::string& path, int index, FT_Face* face)
{
    *face = nullptr;
    std::optional<ReadOnlyFile> file;
    try {
        file.emplace(ReadOnlyFile::Open(path));
    } catch (...) {
        return FT_Err_Cannot_Open_Resource;
    }
    NotifyFontOpened(path);
    auto font = std::make_unique<FontStream>(std::move(*file));
    const std::uint64_t size = font->file.Size();
    if (size > 0xFFFFFFFFu) // FreeType's stream sizes are 32-bit; no font is that large
        return FT_Err_Invalid_Stream_Operation;
    font->stream.size = static_cast<unsigned long>(size);
    font->stream.descriptor.pointer = font.get();
    font->stream.read = &ReadStream;
    font->stream.close = &CloseStream;
    FT_Open_Args arguments {};
    arguments.flags = FT_OPEN_STREAM;
    // From here FreeType closes the stream (CloseStream frees it), on failure as well as with the face.
    arguments.stream = &font.release()->stream;
    return FT_Open_Face(library, &arguments, index, face);
}

bool FontFileReadFailed(FT_Face face)
{
    return face && face->stream && face->stream->read == &ReadStream
        && static_cast<const FontStream*>(face->stream->descriptor.pointer)->readFailed;
}

} // namespace kv
