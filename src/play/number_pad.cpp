#include "play/number_pad.h"

namespace kopa {

void NumberPad::Mark(int index, int value) {
    if (index >= 0 && index <= 5 && (value == 0 || value == 1)) lit[index] = value;
    Invalidate();
}

void NumberPad::ClearMarks() {
    for (int& flag : lit) flag = 0;
    Invalidate();
}

void NumberPad::Draw(Surface& surface, int x, int y) {
    surface.FillRect(x, y, x + Width, y + Height, Background);
    int pip = 0;
    for (int i = 0; i < 6; ++i) {
        const int left = x + Margin + BoxPitch * i;
        const int top = y + Margin;
        surface.FillRect(left, top, left + BoxSize, top + BoxSize, lit[i] == 1 ? Lit : Unlit);
        for (int n = 0; n <= i; ++n, ++pip) {
            const Point centre = PipTable[pip];
            surface.Ellipse(left + centre.x - PipRadius, top + centre.y - PipRadius,
                            left + centre.x + PipRadius, top + centre.y + PipRadius, Pip, Pip);
        }
    }
}

}  // namespace kopa
