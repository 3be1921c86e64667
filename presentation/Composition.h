// Sizing the square window to the picture and placing the picture in the content area.
#pragma once

// The client side as the window is designed, before a picture is fitted.
inline constexpr int DesignedClientSide = 600;

// The client side for a picture of width × height: the shorter side when below 600, else 600.
// Below MinimumClientSide the content area would have no height, so the side stays there.
int ClientSideForPicture(int width, int height);
inline constexpr int MinimumClientSide = 30;

// Where the picture's top-left corner goes in a content area of that size: centred, "/2"
// truncating toward zero.
struct PictureOffset {
    int x;
    int y;
};
PictureOffset CentredOffset(int contentWidth, int contentHeight, int pictureWidth, int pictureHeight);
