// The slide: where the window stands when it is centred, and one tick's step toward there from
// the entry side.
#pragma once

#include <cstdint>
#include <optional>

struct WindowPosition {
    int left;
    int top;
};

inline constexpr int SlideStepPixels = 32;

// The outer position that centres a window of that outer size on the screen; "/2" truncates
// toward zero.
WindowPosition CentredPosition(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// The position after one step of SlideStepPixels along the entry side's axis, or nothing once the
// window has reached or passed the centre on that axis. The step may overshoot the centre.
std::optional<WindowPosition> NextSlidePosition(
    std::int32_t direction, WindowPosition current, WindowPosition centre);
