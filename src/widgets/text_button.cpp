#include "widgets/text_button.h"

namespace kopa {

void TextButton::Draw(Surface& surface, int x, int y) {
    const Colour fill = buttonState == 0 ? Rgb(idleGrey, idleGrey, idleGrey) : PressedFill;
    surface.FillRect(x, y, x + Width, y + Height, fill);
    const int w = surface.TextWidth(caption);
    surface.TextOut(x + 100 - w / 2, y + 16, caption, TextColour, fill);
}

void TextButton::SetState(int state) {
    buttonState = state;
    Invalidate();
}

}  // namespace kopa
