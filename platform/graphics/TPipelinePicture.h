// A picture read by a format's reader into a picture record (PNG, and the formats after it):
// its size is the upright picture's, and each draw reads the region it shows through the picture
// pipeline, from the file again.
#pragma once

#include "platform/graphics/PictureRecord.h"
#include "platform/graphics/TGraphic.h"

#include <string>

namespace kv {

class TPipelinePicture : public TGraphic {
public:
    using Reader = PictureRecord (*)(const std::string& fileName);
    explicit TPipelinePicture(Reader reader)
        : m_reader(reader)
    {
    }

    int Width() const override;
    int Height() const override;

    // Reads the headers through the reader; the pixels wait for the draws.
    void LoadFromFile(const std::string& fileName) override;
    // Writes a 24-bit bitmap file of the finished pixels.
    void SaveToFile(const std::string& fileName) override;
    void ReadRegion(
        const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride) override;

    const PictureRecord& Record() const { return m_record; }

private:
    Reader m_reader;
    PictureRecord m_record;
};

} // namespace kv
