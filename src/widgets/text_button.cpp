/*
 * Paints a wide button whose fill is worked out at each draw from the state and the idle grey, so
 * the setters only store and invalidate.
 */
#include "widgets/text_button.h"

namespace kopa {

void TextButton::Draw(Surface& surface, int x, int y) {
    const Colour fill =
        buttonState == ButtonState::Idle ? Rgb(idleGrey, idleGrey, idleGrey) : PressedFill;
    surface.FillRect(x, y, x + Width, y + Height, fill);
    const int w = surface.TextWidth(caption);
    // 100 is half of Width.
    surface.TextOut(x + 100 - w / 2, y + 16, caption, TextColour, fill);
}

void TextButton::SetState(ButtonState state) {
    buttonState = state;
    Invalidate();
}

void TextButton::SetIdleGrey(int grey) {
    idleGrey = grey;
    Invalidate();
}

}  // namespace kopa
