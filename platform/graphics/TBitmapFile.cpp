// TBitmap's files: loading through the bitmap-file reader, saving as a 24-bit bottom-up file.
#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/BitmapFileWriter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/runtime/AtomicFile.h"

#include <vector>

namespace kv {

void TBitmap::LoadFromFile(const std::string& fileName)
{
    ReadBitmapFile(fileName, *this);
}

// The whole file is made in memory first and written through a temporary file, so a failed
// save leaves no half-written file and keeps an earlier one.
void TBitmap::SaveToFile(const std::string& fileName)
{
    // No header describes a picture without pixels; the empty file reads back as an empty bitmap.
    if (Empty()) {
        WriteFileAtomically(fileName, {});
        return;
    }
    // Row by row through ReadRegion, so rows still in their file are never all held at once.
    const std::vector<std::uint8_t> file
        = BitmapFile24(m_width, m_height, [this](int y, std::span<TColor> row) {
              ReadRegion(TRect::FromSize(0, y, m_width, 1), row.data(), m_width);
          });
    WriteFileAtomically(fileName, file);
}

} // namespace kv
