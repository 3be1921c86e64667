// Frame layout and painting, on the platform's anchors and control painting.
#include "frame/FrameLayout.h"

#include "frame/FrameArtwork.h"
#include "platform/forms/FormResources.h"
#include "platform/forms/TControl.h"
#include "platform/forms/TForm.h"
#include "platform/graphics/TCanvas.h"

// Layout hands one client size to every control of the window, painting takes its extent from the
// window itself, and registration passes on a drawing function for each piece, not its pixels.
void LayoutFrame(kv::TForm& window, int clientWidth, int clientHeight)
{
    for (kv::TControl* control : window.Controls())
        control->ApplyAnchors(clientWidth, clientHeight);
}

void PaintFrame(kv::TForm& window, kv::TCanvas& client)
{
    // The fill must come first: it covers the whole client area and would wipe out controls
    // painted before it.
    client.FillRect(kv::TRect::FromSize(0, 0, window.ClientWidth(), window.ClientHeight()), window.Color());
    window.PaintControls(client);
}

void RegisterFrameBitmaps()
{
    for (const FramePieceInfo& info : FramePieces) {
        const FramePiece piece = info.piece;
        // Captured by value because the local ends with each pass, so a reference would dangle in
        // a later call.
        kv::RegisterBitmapResource(info.resourceName, [piece] { return FramePieceBitmapFile(piece); });
    }
}
