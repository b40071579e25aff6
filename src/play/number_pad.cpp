/*
 * Keeps one flag per box; Mark and ClearMarks change the flags and ask for a redraw, and Draw
 * paints the row from them.
 */
#include "play/number_pad.h"

namespace kopa {

void NumberPad::Mark(int index, bool on) {
    if (index >= 0 && index <= 5) lit[index] = on;
    Invalidate();
}

void NumberPad::ClearMarks() {
    for (bool& flag : lit) flag = false;
    Invalidate();
}

void NumberPad::Draw(Surface& surface, int x, int y) {
    surface.FillRect(x, y, x + Width, y + Height, Background);
    // Runs on across the boxes and is never reset: box i uses i + 1 entries, so box 2 starts at
    // entry 3.
    int pip = 0;
    for (int i = 0; i < 6; ++i) {
        const int left = x + Margin + BoxPitch * i;
        const int top = y + Margin;
        surface.FillRect(left, top, left + BoxSize, top + BoxSize, lit[i] ? Lit : Unlit);
        for (int n = 0; n <= i; ++n, ++pip) {
            const Point centre = PipTable[pip];
            surface.Ellipse(left + centre.x - PipRadius, top + centre.y - PipRadius,
                            left + centre.x + PipRadius, top + centre.y + PipRadius, Pip, Pip);
        }
    }
}

}  // namespace kopa
