#pragma once

#include <string>

#include "scene/component.h"

namespace kopa {

// A 200 by 50 button with a centred text: white when idle, orange once pressed.
class TextButton : public Component {
  public:
    static constexpr int Width = 200;
    static constexpr int Height = 50;
    static constexpr Colour PressedFill = 0x000080FF;
    static constexpr Colour TextColour = 0x00000000;

    void Draw(Surface& surface, int x, int y) override;
    // 0 idle, 1 pressed; the button is drawn again at the next render.
    void SetState(int state);

    std::string caption;
    int buttonState = 0;
    int idleGrey = 255;  // only the low 8 bits count, in all three channels
};

}  // namespace kopa
