#pragma once

#include <string>

#include "scene/component.h"

namespace kopa {

// A 50 by 30 button with a centred caption. Hidden, it is painted in the dark
// blue of the screens behind it, so that nothing of it shows.
class LabelButton : public Component {
  public:
    static constexpr int Width = 50;
    static constexpr int Height = 30;
    static constexpr Colour HiddenFill = 0x00400000;
    static constexpr Colour NormalFill = 0x00FFFFFF;
    static constexpr Colour PressedFill = 0x000080FF;
    static constexpr Colour TextColour = 0x00400000;

    void Draw(Surface& surface, int x, int y) override;
    // 0 hidden, 1 normal, 2 pressed: takes that state's fill and is drawn
    // again at the next render.
    void SetState(int state);

    int buttonState = 0;
    Colour fillColour = HiddenFill;
    std::string caption;
};

}  // namespace kopa
