// The thirteen colours of the drawn window frame. All but near white lie on one warm grey scale
// in which red is 4 above green and blue 9 below green.
#pragma once

#include "platform/graphics/Types.h"

#include <array>
#include <cstddef>

enum class FrameColor {
    Outline, // outer outline and the line around the content area
    BoxLine, // outline of the title-bar boxes and the lines inside them
    DropShadow, // one pixel along the bottom and parts of the right side
    DarkGrey, // dark pinstripes, box recess, box inner shade, border marks
    Shadow, // the shade line of every border, below or right of the face
    MidGrey,
    Silver,
    Face, // body of the title bar and the borders
    PaleGrey,
    Light, // light pinstripes, inner top-left line of each box
    Highlight, // the lit line of every border, above or left of the face
    Bright, // lit edge of the lower right part; top-left pixel inside each box
    NearWhite, // relief to the right of the collapse box
};

inline constexpr std::array<kv::TColor, 13> FramePalette = {
    0x0E0A01, // Outline
    0x211D14, // BoxLine
    0x343027, // DropShadow
    0x7A766D, // DarkGrey
    0x8A867D, // Shadow
    0xA39F96, // MidGrey
    0xB2AEA5, // Silver
    0xC3BFB6, // Face
    0xD2CEC5, // PaleGrey
    0xE2DED5, // Light
    0xF0ECE3, // Highlight
    0xFFFBF2, // Bright
    0xFFFFFE, // NearWhite
};

constexpr kv::TColor RgbOf(FrameColor color)
{
    return FramePalette[std::size_t(color)];
}

// The shading inside each title-bar box runs through these seven, dark to light.
inline constexpr std::array<FrameColor, 7> FrameBoxRamp = {
    FrameColor::DarkGrey,
    FrameColor::Shadow,
    FrameColor::MidGrey,
    FrameColor::Silver,
    FrameColor::Face,
    FrameColor::PaleGrey,
    FrameColor::Light,
};
