// Drawing any graphic onto a bitmap: at natural size, or stretched by pixel replication and
// deletion. Both ask the graphic only for the source pixels the clip lets through.
#include "platform/graphics/TGraphic.h"

#include "platform/graphics/TBitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv {

namespace {

// Reading the needed source area in one piece up to this many pixels; larger areas are read
// row by row as the target rows need them.
constexpr std::int64_t WholeReadLimit = 4 * 1024 * 1024;

TRect Bounds(const TGraphic& graphic)
{
    return {0, 0, graphic.Width(), graphic.Height()};
}

// The part of `clip` (target coordinates) that a graphic of width × height placed at `origin`
// covers, in graphic coordinates. Computed in 64 bits so that far-off origins cannot overflow.
TRect VisibleSourceRegion(const TRect& clip, TPoint origin, int width, int height)
{
    const std::int64_t left = std::max<std::int64_t>(std::int64_t(clip.left) - origin.x, 0);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t(clip.top) - origin.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(clip.right) - origin.x, width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(clip.bottom) - origin.y, height);
    if (right <= left || bottom <= top)
        return {};
    return {int(left), int(top), int(right), int(bottom)};
}

// floor(index * sourceSize / targetSize) for a target index inside a target of targetSize.
int SourceIndex(int index, int sourceSize, int targetSize)
{
    return int(std::int64_t(index) * sourceSize / targetSize);
}

} // namespace

void TGraphic::Draw(TBitmap& target, TPoint origin, const TRect& clip)
{
    const TRect visible = clip.Intersect(Bounds(target));
    const TRect region
        = visible.IsEmpty() || Empty() ? TRect {} : VisibleSourceRegion(visible, origin, Width(), Height());
    if (region.IsEmpty()) {
        // Still asked, for nothing: a graphic whose data cannot be decoded (a 0-byte JPEG file)
        // reports that at every draw, even when none of it shows.
        ReadRegion({}, nullptr, 0);
        return;
    }
    const std::ptrdiff_t stride = target.Width();
    std::uint32_t* destination = target.ScanLine(region.top + origin.y) + (region.left + origin.x);
    if (static_cast<TGraphic*>(&target) != this) {
        ReadRegion(region, destination, stride);
        return;
    }
    // Drawing a bitmap onto itself: the source rows must be read before any is overwritten.
    std::vector<std::uint32_t> copy(std::size_t(region.Width()) * std::size_t(region.Height()));
    ReadRegion(region, copy.data(), region.Width());
    for (int row = 0; row < region.Height(); ++row)
        std::copy_n(copy.data() + std::size_t(row) * std::size_t(region.Width()), region.Width(),
            destination + row * stride);
}

void TGraphic::StretchDraw(TBitmap& target, const TRect& destination, const TRect& clip)
{
    const TRect visible = destination.Intersect(clip).Intersect(Bounds(target));
    if (Empty() || visible.IsEmpty()) {
        ReadRegion({}, nullptr, 0); // see Draw
        return;
    }
    const int sourceWidth = Width();
    const int sourceHeight = Height();
    const int targetWidth = destination.Width();
    const int targetHeight = destination.Height();

    // Source column of every visible target column, and the span of source rows and columns needed.
    std::vector<int> sourceColumns(std::size_t(visible.Width()));
    for (int x = visible.left; x < visible.right; ++x)
        sourceColumns[std::size_t(x - visible.left)]
            = SourceIndex(x - destination.left, sourceWidth, targetWidth);
    const TRect needed {sourceColumns.front(),
        SourceIndex(visible.top - destination.top, sourceHeight, targetHeight), sourceColumns.back() + 1,
        SourceIndex(visible.bottom - 1 - destination.top, sourceHeight, targetHeight) + 1};
    const int neededWidth = needed.Width();

    const bool drawsOntoItself = static_cast<TGraphic*>(&target) == this;
    const bool readWhole = drawsOntoItself || std::int64_t(neededWidth) * needed.Height() <= WholeReadLimit;
    std::vector<std::uint32_t> source;
    int bufferedRow = -1;
    if (readWhole) {
        source.resize(std::size_t(neededWidth) * std::size_t(needed.Height()));
        ReadRegion(needed, source.data(), neededWidth);
    } else {
        source.resize(std::size_t(neededWidth));
    }

    for (int y = visible.top; y < visible.bottom; ++y) {
        const int sourceRow = SourceIndex(y - destination.top, sourceHeight, targetHeight);
        const std::uint32_t* sourcePixels;
        if (readWhole) {
            sourcePixels = source.data() + std::size_t(sourceRow - needed.top) * std::size_t(neededWidth);
        } else {
            if (sourceRow != bufferedRow) {
                ReadRegion({needed.left, sourceRow, needed.right, sourceRow + 1}, source.data(), neededWidth);
                bufferedRow = sourceRow;
            }
            sourcePixels = source.data();
        }
        std::uint32_t* row = target.ScanLine(y) + visible.left;
        for (std::size_t i = 0; i < sourceColumns.size(); ++i)
            row[i] = sourcePixels[sourceColumns[i] - needed.left];
    }
}

} // namespace kv
