/*
 * Draws the title screen, turns clicks on it into commands and keeps the count of cleared levels.
 * HitTest leaves a clicked START or records button pressed, and Reset releases it when the screen
 * is shown again. LevelCleared and SetProgress both move the selector's maximum and the count
 * together, and reveal the records button once the last level is done.
 */
#include "title/title_scene.h"

#include "gfx/levels.h"
#include "scene/command_code.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

using RecordsState = LabelButton::ButtonState;

TitleScene::TitleScene()
    : startButton("START"), recordsButton(DecodeCaption(captions::RecordsButtonCaption)) {
    recordsButton.SetState(RecordsState::Hidden);
}

void TitleScene::DrawBackground(Surface& surface, int, int) {
    surface.FillRect(0, 0, 550, 550, Background);
    surface.DrawText(0, 0, 540, 200, TitleText, TextAlign::Centre, TitleColour, Background,
                     FontId::Title);
}

void TitleScene::DrawChildren(Surface& surface, int, int) {
    startButton.Render(surface, StartRect.left, StartRect.top);
    levelSelector.Render(surface, SelectorPosition.x, SelectorPosition.y);
    recordsButton.Render(surface, RecordsRect.left, RecordsRect.top);
}

void TitleScene::InvalidateChildren() {
    startButton.Invalidate();
    levelSelector.Invalidate();
    recordsButton.Invalidate();
}

Command TitleScene::HitTest(int x, int y) {
    if (StartRect.StrictlyContains(x, y)) {
        startButton.SetState(TextButton::ButtonState::Pressed);
        return Command::Start(levelSelector.SelectedLevel());
    }
    // When the selector cannot step, the click falls through to the remaining tests.
    if (RaiseRect.StrictlyContains(x, y)) {
        if (levelSelector.StepLevel(+1)) return CommandCode::RaiseLevel;
    }
    if (LowerRect.StrictlyContains(x, y)) {
        if (levelSelector.StepLevel(-1)) return CommandCode::LowerLevel;
    }
    // A hidden or already pressed records button ignores the click.
    if (RecordsRect.StrictlyContains(x, y) && recordsButton.State() == RecordsState::Normal) {
        recordsButton.SetState(RecordsState::Pressed);
        return CommandCode::Records;
    }
    return CommandCode::None;
}

void TitleScene::Reset() {
    startButton.SetState(TextButton::ButtonState::Idle);
    levelSelector.StepLevel(0);
    // Only a pressed button goes back to normal; a hidden one must stay hidden.
    if (recordsButton.State() == RecordsState::Pressed)
        recordsButton.SetState(RecordsState::Normal);
}

void TitleScene::Refresh() {
    levelSelector.StepLevel(0);
}

void TitleScene::LevelCleared(int level) {
    levelSelector.RaiseMax(level);
    if (level >= LevelSelector::TopLevel) recordsButton.SetState(RecordsState::Normal);
    // Levels count from 0, so clearing level 2 makes the count 3; clearing level 0 again later
    // leaves it at 3.
    if (clearedLevels < level + 1) clearedLevels = level + 1;
}

ProgressRecord TitleScene::GetProgress() const {
    return {0, clearedLevels};
}

void TitleScene::SetProgress(const ProgressRecord& record) {
    const int n = record.clearedLevels;
    if (n >= LevelCount) {
        recordsButton.SetState(RecordsState::Normal);
        levelSelector.SetMax(LevelSelector::TopLevel);
    } else {
        levelSelector.SetMax(n);
    }
    clearedLevels = n;
    levelSelector.StepLevel(0);
}

}  // namespace kopa
