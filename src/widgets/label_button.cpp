/*
 * Paints a captioned button in the fill that SetState picked, so Draw never looks at the state
 * itself.
 */
#include "widgets/label_button.h"

namespace kopa {

void LabelButton::Draw(Surface& surface, int x, int y) {
    surface.FillRect(x, y, x + Width, y + Height, fillColour);
    const int w = surface.TextWidth(caption);
    // 25 is half of Width: a caption 20 pixels wide starts at x + 15.
    surface.TextOut(x + 25 - w / 2, y + 6, caption, TextColour, fillColour);
}

void LabelButton::SetState(ButtonState state) {
    buttonState = state;
    Invalidate();
    switch (state) {
        case ButtonState::Hidden:
            fillColour = HiddenFill;
            break;
        case ButtonState::Normal:
            fillColour = NormalFill;
            break;
        case ButtonState::Pressed:
            fillColour = PressedFill;
            break;
    }
}

}  // namespace kopa
