// Registers each frame piece's bitmap under its resource name; the bytes are drawn on demand.
#include "frame/FrameResources.h"

#include "frame/FrameArtwork.h"
#include "platform/forms/FormResources.h"

void RegisterFrameBitmaps()
{
    for (const FramePieceInfo& info : FramePieces) {
        const FramePiece piece = info.piece;
        kv::RegisterBitmapResource(info.resourceName, [piece] { return FramePieceBitmapFile(piece); });
    }
}
