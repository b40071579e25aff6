/*
 * Draws a fixed-position table of best scores with a back button, and keeps the scores it shows.
 * UpdateBest changes single entries, and DrawBackground reads them afresh at each drawing. A hit
 * leaves the button pressed until Show sets it back to normal, so Show belongs before each new
 * display of the screen.
 */
#include "records/records_scene.h"

#include <string>

#include "scene/command_code.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

RecordsScene::RecordsScene() : backButton(DecodeCaption(captions::BackButtonCaption)) {
    backButton.SetState(LabelButton::ButtonState::Normal);
}

void RecordsScene::Show() {
    backButton.SetState(LabelButton::ButtonState::Normal);
}

Command RecordsScene::HitTest(int x, int y) {
    if (BackRect.StrictlyContains(x, y)) {
        backButton.SetState(LabelButton::ButtonState::Pressed);
        return CommandCode::Back;
    }
    return CommandCode::None;
}

// A row of 30 pixels for each level, from 195 down, inside the table's
// outline, which ends at 360.
static_assert(195 + 30 * LevelCount <= 360, "the records table holds a row for each level");

void RecordsScene::DrawBackground(Surface& surface, int, int) {
    surface.FillRect(0, 0, 550, 550, Background);
    surface.DrawText(0, 110, 540, 180, DecodeCaption(captions::RecordsHeading), TextAlign::Centre,
                     TextColour, Background);

    // The table's outline, corner to corner; each line leaves out its end
    // point, which the next one starts from.
    surface.Line(130, 180, 410, 180, TextColour);
    surface.Line(410, 180, 410, 360, TextColour);
    surface.Line(410, 360, 130, 360, TextColour);
    surface.Line(130, 360, 130, 180, TextColour);

    // Levels count from 0 but are labelled from 1: for i = 4 the row runs from 315 to 345 and its
    // label ends in 5.
    for (int i = 0; i < LevelCount; ++i) {
        const int top = 195 + 30 * i;
        const std::string label = DecodeCaption(captions::LevelCaption) + " " + IntToText(i + 1);
        surface.DrawText(200, top, 330, top + 30, label, TextAlign::Left, TextColour, Background);
        // NoScore is negative, so an unscored level shows only its label, while a score of 0 is
        // drawn.
        if (best[i] >= 0)
            surface.DrawText(200, top, 330, top + 30, IntToText(best[i]), TextAlign::Right,
                             TextColour, Background);
    }
}

void RecordsScene::DrawChildren(Surface& surface, int, int) {
    backButton.Render(surface, BackRect.left, BackRect.top);
}

void RecordsScene::InvalidateChildren() {
    backButton.Invalidate();
}

void RecordsScene::UpdateBest(int level, int score) {
    // The range is tested before best is indexed. As NoScore is -1, a first score of 0 is kept.
    if (level >= 0 && level < LevelCount && best[level] < score) best[level] = score;
}

}  // namespace kopa
