/*
 * Draws the level strip and steps the selection between 0 and maxLevel. A successful step gives
 * its arrow the pressed look, which stays until StepLevel(0) works out both resting looks from
 * where the selection stands in the range. Until RaiseMax or SetMax shows the strip, it neither
 * draws nor steps.
 */
#include "widgets/level_selector.h"

#include <string>

#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

namespace {

constexpr Colour White = 0x00FFFFFF;
constexpr Colour Black = 0x00000000;

Colour ArrowColour(LevelSelector::Arrow look) {
    return LevelSelector::ArrowColours[static_cast<int>(look)];
}

}  // namespace

void LevelSelector::Draw(Surface& surface, int x, int y) {
    if (!shown) return;
    surface.FillRect(x, y, x + Width, y + Height, White);
    FillRect(surface, RaiseBox.Moved(x, y), ArrowColour(raiseArrow));
    FillRect(surface, LowerBox.Moved(x, y), ArrowColour(lowerArrow));
    surface.Triangle({x + 15, y + 8}, {x + 8, y + 22}, {x + 22, y + 22}, Black, Black);
    surface.Triangle({x + 135, y + 22}, {x + 128, y + 8}, {x + 142, y + 8}, Black, Black);
    const std::string text =
        DecodeCaption(captions::LevelCaption) + ":" + IntToText(selectedLevel + 1);
    const int w = surface.TextWidth(text);
    surface.TextOut(x + 75 - w / 2, y + 5, text, Black, White);
}

bool LevelSelector::StepLevel(int delta) {
    if (!shown) return false;
    switch (delta) {
        case 1:
            if (selectedLevel >= maxLevel) return false;
            ++selectedLevel;
            raiseArrow = Arrow::Pressed;
            Invalidate();
            return true;
        case -1:
            if (selectedLevel <= 0) return false;
            --selectedLevel;
            lowerArrow = Arrow::Pressed;
            Invalidate();
            return true;
        case 0:
            // With maxLevel 2 and level 0 selected, the raise arrow rests Enabled and the lower
            // one Disabled.
            raiseArrow = selectedLevel < maxLevel ? Arrow::Enabled : Arrow::Disabled;
            lowerArrow = selectedLevel > 0 ? Arrow::Enabled : Arrow::Disabled;
            Invalidate();
            return true;
        default:
            return false;
    }
}

void LevelSelector::RaiseMax(int cleared) {
    // With maxLevel 2, clearing level 2 gives 3, while clearing level 0 again changes nothing.
    if (maxLevel < cleared + 1 && maxLevel < TopLevel) maxLevel = cleared + 1;
    shown = true;
}

void LevelSelector::SetMax(int n) {
    if (n < 0) return;
    // An n above TopLevel leaves maxLevel alone but still shows the strip; 0 sets it without
    // showing or hiding anything.
    if (n <= TopLevel) maxLevel = n;
    if (n > 0) shown = true;
}

}  // namespace kopa
