#pragma once

#include <string>
#include <utility>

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

    enum class ButtonState : int { Hidden = 0, Normal = 1, Pressed = 2 };

    explicit LabelButton(std::string text = {}) : caption(std::move(text)) {}

    void Draw(Surface& surface, int x, int y) override;
    // Takes that state's fill and is drawn again at the next render.
    void SetState(ButtonState state);
    ButtonState State() const { return buttonState; }
    Colour Fill() const { return fillColour; }
    const std::string& Caption() const { return caption; }

  private:
    ButtonState buttonState = ButtonState::Hidden;
    Colour fillColour = HiddenFill;
    std::string caption;
};

}  // namespace kopa
