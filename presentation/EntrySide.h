// Where the window comes from: the side the clock's minute hand points to, and the parking
// places off screen on that side.
#pragma once

#include <cstdint>

// The side the window enters from.
enum : std::int32_t { FromLeft = 0, FromRight = 1, FromTop = 2, FromBottom = 3 };

// Minutes 53..59 and 0..7 give FromTop, 8..22 FromRight, 23..37 FromBottom, 38..52 FromLeft.
std::int32_t DirectionForMinute(int minute);

struct ParkingPlace {
    int left;
    int top;
};

// Parking for the window as designed (600 pixels, the constant the design uses).
ParkingPlace DesignedParking(std::int32_t direction, int screenWidth, int screenHeight);
// Parking for the resized window of outer size windowWidth × windowHeight: wholly off screen, 20
// pixels beyond the entry side's edge, whatever the screen's and the window's size.
ParkingPlace ResizedParking(
    std::int32_t direction, int screenWidth, int screenHeight, int windowWidth, int windowHeight);
