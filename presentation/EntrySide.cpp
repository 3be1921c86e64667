// The entry side from the local minute, and the parking places; "/2" truncates toward zero.
#include "presentation/EntrySide.h"

// Maps a minute to an entry side, which both parking functions turn into a top-left corner past
// that edge and centred on the other axis.
std::int32_t DirectionForMinute(int minute)
{
    // Stays for a minute outside 0..59, which matches no range below.
    std::int32_t direction = FromLeft;
    if ((minute >= 53 && minute <= 59) || (minute >= 0 && minute <= 7))
        direction = FromTop;
    if (minute >= 8 && minute <= 22)
        direction = FromRight;
    if (minute >= 23 && minute <= 37)
        direction = FromBottom;
    if (minute >= 38 && minute <= 52)
        direction = FromLeft;
    return direction;
}

ParkingPlace DesignedParking(std::int32_t direction, int screenWidth, int screenHeight)
{
    switch (direction) {
    case FromLeft:
        // 600 of window plus a gap of 20: the right edge stands at -20.
        return {-620, (screenHeight - 600) / 2};
    case FromRight:
        return {screenWidth + 620, (screenHeight - 600) / 2};
    case FromTop:
        return {(screenWidth - 600) / 2, -620};
    case FromBottom:
        return {(screenWidth - 600) / 2, screenHeight + 620};
    }
    return {0, 0};
}

ParkingPlace ResizedParking(
    std::int32_t direction, int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    switch (direction) {
    case FromLeft:
        // The corner is the window's top left, so its own width counts here but not on the right:
        // width 400 gives -420.
        return {-windowWidth - 20, (screenHeight - windowHeight) / 2};
    case FromRight:
        return {screenWidth + 20, (screenHeight - windowHeight) / 2};
    case FromTop:
        return {(screenWidth - windowWidth) / 2, -windowHeight - 20};
    case FromBottom:
        return {(screenWidth - windowWidth) / 2, screenHeight + 20};
    }
    return {0, 0};
}
