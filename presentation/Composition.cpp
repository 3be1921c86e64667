// Squaring the window to the picture and drawing the picture centred into the content area.
#include "presentation/Composition.h"

#include "app/MainWindow1.h"

#include <algorithm>

int ClientSideForPicture(int width, int height)
{
    const int shorter = std::min(width, height);
    return shorter < 600 ? std::max(shorter, MinimumClientSide) : 600;
}

PictureOffset CentredOffset(int contentWidth, int contentHeight, int pictureWidth, int pictureHeight)
{
    return {(contentWidth - pictureWidth) / 2, (contentHeight - pictureHeight) / 2};
}

void TMainForm1::FitAndCompose()
{
    const int width = Image1->Width();
    const int height = Image1->Height();
    const int side = ClientSideForPicture(width, height);
    // The order of the two setters follows the picture's orientation; the layout takes only the
    // final size into account, so either order gives the same frame.
    if (width > height) {
        SetClientHeight(side);
        SetClientWidth(side);
    } else {
        SetClientWidth(side);
        SetClientHeight(side);
    }
    kv::TCanvas& content = Image2->Canvas();
    if (kv::TGraphic* picture = Image1->Picture().Graphic()) {
        const PictureOffset offset = CentredOffset(Image2->Width(), Image2->Height(), width, height);
        content.Draw(offset.x, offset.y, *picture);
    }
}
