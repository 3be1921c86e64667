// The slide's centre and its step toward it.
#include "presentation/SlideIn.h"

#include "presentation/EntrySide.h"

// Computes the centred corner and moves a position toward it by one fixed step per call, keeping
// no state between calls.
WindowPosition CentredPosition(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    return {(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}

std::optional<WindowPosition> NextSlidePosition(
    std::int32_t direction, WindowPosition current, WindowPosition centre)
{
    WindowPosition next = current;
    // The strict comparisons let the last step overshoot: from the right with centre 209, 1044
    // reaches 212 after 26 steps, then 180, then nothing.
    if (direction == FromLeft && current.left < centre.left)
        next.left += SlideStepPixels;
    else if (direction == FromRight && current.left > centre.left)
        next.left -= SlideStepPixels;
    else if (direction == FromTop && current.top < centre.top)
        next.top += SlideStepPixels;
    else if (direction == FromBottom && current.top > centre.top)
        next.top -= SlideStepPixels;
    else
        return std::nullopt;
    return next;
}
