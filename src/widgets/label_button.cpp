#include "widgets/label_button.h"

namespace kopa {

void LabelButton::Draw(Surface& surface, int x, int y) {
    surface.FillRect(x, y, x + Width, y + Height, fillColour);
    const int w = surface.TextWidth(caption);
    surface.TextOut(x + 25 - w / 2, y + 6, caption, TextColour, fillColour);
}

void LabelButton::SetState(int state) {
    buttonState = state;
    Invalidate();
    if (state == 0)
        fillColour = HiddenFill;
    else if (state == 1)
        fillColour = NormalFill;
    else if (state == 2)
        fillColour = PressedFill;
}

}  // namespace kopa
