// The screen: the primary display's size, read afresh at every use.
#pragma once

namespace kv {

class TScreen {
public:
    int Width() const;
    int Height() const;
};

extern TScreen* Screen;

} // namespace kv
