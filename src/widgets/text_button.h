#pragma once

#include <string>
#include <utility>

#include "scene/component.h"

namespace kopa {

// A 200 by 50 button with a centred text: white when idle, orange once pressed.
class TextButton : public Component {
  public:
    static constexpr int Width = 200;
    static constexpr int Height = 50;
    static constexpr Colour PressedFill = 0x000080FF;
    static constexpr Colour TextColour = 0x00000000;

    enum class ButtonState : int { Idle = 0, Pressed = 1 };

    explicit TextButton(std::string text = {}) : caption(std::move(text)) {}

    void Draw(Surface& surface, int x, int y) override;
    // Takes the look of that state; the button is drawn again at the next render.
    void SetState(ButtonState state);
    ButtonState State() const { return buttonState; }
    const std::string& Caption() const { return caption; }
    // The grey of the idle fill; only the low 8 bits count, in all three
    // channels. The button is drawn again at the next render.
    void SetIdleGrey(int grey);
    int IdleGrey() const { return idleGrey; }

  private:
    std::string caption;
    ButtonState buttonState = ButtonState::Idle;
    int idleGrey = 255;
};

}  // namespace kopa
