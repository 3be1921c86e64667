// A picture of 32-bit pixels (0x00RRGGBB) in memory, with its canvas. It also reads Windows
// bitmap files; an uncompressed file keeps its rows on disk until a draw or a row access needs them.
#pragma once

#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/TGraphic.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kv {

class TCanvas;

// Rows of a picture that stay in their file until asked for (uncompressed bitmap files).
class BitmapRowSource {
public:
    virtual ~BitmapRowSource() = default;
    // Writes `count` pixels of row y (top row 0), from column x, as 0x00RRGGBB.
    virtual void ReadRow(int y, int x, int count, std::uint32_t* destination) = 0;
    // Whether a row read so far lay (in part) past the end of the file.
    virtual bool DataMissing() const { return false; }
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TColor fill = clWhite);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    bool DataMissing() const override { return m_rowSource && m_rowSource->DataMissing(); }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    // New pixels are white. Raises the out-of-memory system error when the buffer cannot be had.
    void SetSize(int width, int height);

    std::uint32_t* ScanLine(int y);
    const std::uint32_t* ScanLine(int y) const;
    std::span<std::uint32_t> Pixels();
    TColor Pixel(int x, int y) const { return ScanLine(y)[x]; }

    TCanvas& Canvas();

    // Takes over the other bitmap's pixels; both stay usable. The two share one buffer until
    // either is changed (the one changed first then gets its own copy).
    void Assign(const TBitmap& source);
    // The pixels, rows top to bottom, as they are now; the buffer stays unchanged for as long as
    // the reference is held (a later change of this bitmap goes to a copy of its own).
    std::shared_ptr<const PixelBuffer> SharedPixels() const;

    void LoadFromFile(const std::string& fileName) override;
    // Writes a 24-bit bottom-up bitmap file.
    void SaveToFile(const std::string& fileName) override;
    void ReadRegion(
        const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride) override;

    // For the bitmap-file reader: a picture whose rows are read from the file on demand.
    void SetRowSource(int width, int height, std::unique_ptr<BitmapRowSource> source);

private:
    void Materialize();
    // The pixels for writing: a buffer shared with another holder is copied first.
    std::uint32_t* WritablePixels();
    const std::uint32_t* ReadablePixels() const;

    int m_width = 0;
    int m_height = 0;
    // Null for a bitmap without pixels or with a row source.
    std::shared_ptr<PixelBuffer> m_pixels;
    std::unique_ptr<BitmapRowSource> m_rowSource;
    std::unique_ptr<TCanvas> m_canvas;
};

} // namespace kv
