#include "title/title_scene.h"

#include "scene/command_code.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

TitleScene::TitleScene() {
    startButton.caption = "START";
    recordsButton.caption = DecodeCaption(captions::RecordsButtonCaption);
    recordsButton.SetState(0);
}

void TitleScene::DrawBackground(Surface& surface, int, int) {
    surface.FillRect(0, 0, 550, 550, Background);
    surface.DrawText(0, 0, 540, 200, TitleText, TextAlign::Centre, TitleColour, Background,
                     FontId::Title);
}

void TitleScene::DrawChildren(Surface& surface, int, int) {
    startButton.Render(surface, startPosition.x, startPosition.y);
    levelSelector.Render(surface, SelectorPosition.x, SelectorPosition.y);
    recordsButton.Render(surface, RecordsPosition.x, RecordsPosition.y);
}

void TitleScene::InvalidateChildren() {
    startButton.Invalidate();
    levelSelector.Invalidate();
    recordsButton.Invalidate();
}

int TitleScene::HitTest(int x, int y) {
    if (170 < x && x < 370 && 300 < y && y < 350) {
        startButton.SetState(1);
        return CommandCode::StartBase + levelSelector.selectedLevel;
    }
    if (198 < x && x < 222 && 403 < y && y < 427) {
        if (levelSelector.StepLevel(+1) == 1) return CommandCode::RaiseLevel;
    }
    if (318 < x && x < 342 && 403 < y && y < 427) {
        if (levelSelector.StepLevel(-1) == 1) return CommandCode::LowerLevel;
    }
    if (480 < x && x < 530 && 450 < y && y < 480 && recordsButton.buttonState == 1) {
        recordsButton.SetState(2);
        return CommandCode::Records;
    }
    return CommandCode::None;
}

void TitleScene::Reset() {
    startButton.SetState(0);
    levelSelector.StepLevel(0);
    if (recordsButton.buttonState >= 2) recordsButton.SetState(1);
}

void TitleScene::Refresh() {
    levelSelector.StepLevel(0);
}

void TitleScene::LevelCleared(int level) {
    levelSelector.RaiseMax(level);
    if (level >= 4) recordsButton.SetState(1);
    if (clearedLevels < level + 1) clearedLevels = level + 1;
}

ProgressRecord TitleScene::GetProgress() const {
    return {0, clearedLevels};
}

void TitleScene::SetProgress(const ProgressRecord& record) {
    const int n = record.clearedLevels;
    if (n >= 5) {
        recordsButton.SetState(1);
        levelSelector.SetMax(4);
    } else {
        levelSelector.SetMax(n);
    }
    clearedLevels = n;
    levelSelector.StepLevel(0);
}

}  // namespace kopa
