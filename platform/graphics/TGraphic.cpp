// Drawing any graphic onto a bitmap: at natural size, or stretched (NearestNeighbourStretch). Both ask the
// graphic only for the source pixels the clip lets through.
#include "platform/graphics/TGraphic.h"

#include "platform/graphics/NearestNeighbourStretch.h"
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
    const NearestNeighbourStretch stretch(destination, Bounds(*this), visible);
    const TRect& needed = stretch.Needed();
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
    const auto sourceLine = [&](int sourceRow) -> const std::uint32_t* {
        if (readWhole)
            return source.data() + std::size_t(sourceRow - needed.top) * std::size_t(neededWidth);
        if (sourceRow != bufferedRow) {
            ReadRegion({needed.left, sourceRow, needed.right, sourceRow + 1}, source.data(), neededWidth);
            bufferedRow = sourceRow;
        }
        return source.data();
    };
    stretch.Draw(needed, sourceLine, [&target](int y) { return target.ScanLine(y); });
}

} // namespace kv
