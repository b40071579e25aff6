#include "widgets/level_selector.h"

#include <string>

#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

namespace {

constexpr Colour White = 0x00FFFFFF;
constexpr Colour Black = 0x00000000;

Colour ArrowColour(int look) {
    return look >= 0 && look <= 2 ? LevelSelector::ArrowColours[look]
                                  : LevelSelector::ArrowColours[0];
}

}  // namespace

void LevelSelector::Draw(Surface& surface, int x, int y) {
    if (shown == 0) return;
    surface.FillRect(x, y, x + Width, y + Height, White);
    surface.FillRect(x + 3, y + 3, x + 27, y + 27, ArrowColour(raiseArrow));
    surface.FillRect(x + 123, y + 3, x + 147, y + 27, ArrowColour(lowerArrow));
    surface.Triangle({x + 15, y + 8}, {x + 8, y + 22}, {x + 22, y + 22}, Black, Black);
    surface.Triangle({x + 135, y + 22}, {x + 128, y + 8}, {x + 142, y + 8}, Black, Black);
    const std::string text =
        DecodeCaption(captions::LevelCaption) + ":" + IntToText(selectedLevel + 1);
    const int w = surface.TextWidth(text);
    surface.TextOut(x + 75 - w / 2, y + 5, text, Black, White);
}

int LevelSelector::StepLevel(int delta) {
    if (shown == 0) return 0;
    switch (delta) {
        case 1:
            if (selectedLevel >= maxLevel) return 0;
            ++selectedLevel;
            raiseArrow = Pressed;
            Invalidate();
            return 1;
        case -1:
            if (selectedLevel <= 0) return 0;
            --selectedLevel;
            lowerArrow = Pressed;
            Invalidate();
            return 1;
        case 0:
            raiseArrow = selectedLevel < maxLevel ? Enabled : Disabled;
            lowerArrow = selectedLevel > 0 ? Enabled : Disabled;
            Invalidate();
            return 1;
        default:
            return 0;
    }
}

void LevelSelector::RaiseMax(int cleared) {
    if (maxLevel < cleared + 1 && maxLevel < TopLevel) maxLevel = cleared + 1;
    shown = 1;
}

void LevelSelector::SetMax(int n) {
    if (n < 0) return;
    if (n <= TopLevel) maxLevel = n;
    if (n > 0) shown = 1;
}

}  // namespace kopa
