// Sizing the square window to the picture and placing the picture in the content area.
#include "presentation/Composition.h"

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
