// Sizing the square window to the picture and placing the picture in the content area.
#include "presentation/Composition.h"

#include <algorithm>

int ClientSideForPicture(int width, int height)
{
    const int shorter = std::min(width, height);
    return shorter < DesignedClientSide ? std::max(shorter, MinimumClientSide) : DesignedClientSide;
}

PictureOffset CentredOffset(int contentWidth, int contentHeight, int pictureWidth, int pictureHeight)
{
    return {(contentWidth - pictureWidth) / 2, (contentHeight - pictureHeight) / 2};
}
