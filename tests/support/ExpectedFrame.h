// The frame as its artwork and the main window's layout make it, modelled here apart from the
// program's drawing code: each piece's whole bitmap over its whole rectangle for a client of
// width × height, target pixel t taking source pixel floor(t × source ÷ target) on each axis;
// white where no piece lies (the content area).
#pragma once

#include "frame/FrameArtwork.h"

#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/Types.h"

#include <cstdint>
#include <memory>

namespace kv::test {

inline std::unique_ptr<TBitmap> ExpectedFrame(int width, int height)
{
    const struct {
        FramePiece piece;
        TRect rect;
    } pieces[] = {
        {FramePiece::TitleLeft, TRect::FromSize(0, 0, 38, 22)},
        {FramePiece::TitleRight, TRect::FromSize(width - 55, 0, 55, 22)},
        {FramePiece::BottomLeftCorner, TRect::FromSize(0, height - 7, 6, 7)},
        {FramePiece::BottomRightCorner, TRect::FromSize(width - 7, height - 7, 7, 7)},
        {FramePiece::LeftBorder, TRect::FromSize(0, 22, 6, height - 29)},
        {FramePiece::TitleMiddle, TRect::FromSize(38, 0, width - 93, 22)},
        {FramePiece::BottomBorder, TRect::FromSize(6, height - 7, width - 13, 7)},
        {FramePiece::RightBorder, TRect::FromSize(width - 7, 22, 7, height - 29)},
    };
    auto frame = std::make_unique<TBitmap>(width, height, clWhite);
    for (const auto& p : pieces) {
        TBitmap artwork;
        ReadBitmapFile(FramePieceBitmapFile(p.piece), artwork);
        const int targetWidth = p.rect.Width();
        const int targetHeight = p.rect.Height();
        for (int y = 0; y < targetHeight; ++y) {
            for (int x = 0; x < targetWidth; ++x) {
                const int sourceX = int(std::int64_t(x) * artwork.Width() / targetWidth);
                const int sourceY = int(std::int64_t(y) * artwork.Height() / targetHeight);
                frame->ScanLine(p.rect.top + y)[p.rect.left + x] = artwork.Pixel(sourceX, sourceY);
            }
        }
    }
    return frame;
}

} // namespace kv::test
