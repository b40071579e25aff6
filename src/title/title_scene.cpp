#include "title/title_scene.h"

namespace kopa {

TitleScene::TitleScene() = default;

void TitleScene::DrawBackground(Surface& surface, int, int) {
    surface.FillRect(0, 0, 550, 550, 0x00400000);
}

int TitleScene::HitTest(int x, int y) {
    if (170 < x && x < 370 && 300 < y && y < 350) return 50;
    return 0;
}

void TitleScene::Reset() {}
void TitleScene::Refresh() {}

void TitleScene::LevelCleared(int level) {
    if (clearedLevels < level + 1) clearedLevels = level + 1;
}

ProgressRecord TitleScene::GetProgress() const { return {0, clearedLevels}; }

void TitleScene::SetProgress(const ProgressRecord& record) { clearedLevels = record.clearedLevels; }

}  // namespace kopa
