// A JPEG picture on libjpeg. Loading keeps the compressed file and parses only its headers;
// pixels are decoded at the first draw, and only for the region the draw shows. A photo stored
// turned or mirrored (EXIF orientation) has the upright picture's size and pixels.
#pragma once

#include "platform/graphics/TGraphic.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class TBitmap;

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    bool DataMissing() const override;
    int Width() const override;
    int Height() const override;

    void SetCompressionQuality(int quality) { m_quality = quality; }

    // Takes the bitmap's pixels as the picture to encode.
    void Assign(const TBitmap& source);

    // Opens the file and parses the headers; the file stays open, and each decode reads it
    // through a small buffer. A 0-byte file is a 0×0 picture; anything but a regular file cannot
    // be opened.
    void LoadFromFile(const std::string& fileName) override;
    void LoadFromBytes(std::vector<std::uint8_t> bytes);
    // Encodes in memory, writes a temporary file beside the target and renames it over the target.
    void SaveToFile(const std::string& fileName) override;
    // The encoded bytes (JFIF, baseline, float DCT, the set quality).
    std::vector<std::uint8_t> Encode() const;

    void ReadRegion(
        const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride) override;

private:
    // `region` of the upright picture, through the picture pipeline.
    void Decode(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride);
    // Points the record's region reader at the loaded compressed data.
    void ReadFromCompressed();

    struct State;
    std::unique_ptr<State> m_state;
    int m_quality = 90;
};

} // namespace kv
