/*
 * Keeps one best score per level in an array that other code can copy out and back in whole.
 */
#include "play/records_scene.h"

namespace kopa {

RecordsScene::RecordsScene() = default;

void RecordsScene::Show() {}

int RecordsScene::HitTest(int x, int y) { return (480 < x && x < 530 && 450 < y && y < 480) ? 15 : 0; }

void RecordsScene::DrawBackground(Surface& surface, int, int) {
    surface.FillRect(0, 0, 550, 550, 0x00400000);
}

void RecordsScene::UpdateBest(int level, int score) {
    // An empty level holds -1, so a first score of 0 is still stored; an equal score changes
    // nothing.
    if (level >= 0 && level <= 4 && best[level] < score) best[level] = score;
}

void RecordsScene::CopyBestTo(int* out) const {
    for (int i = 0; i < 5; ++i) out[i] = best[i];
}

void RecordsScene::CopyBestFrom(const int* in) {
    for (int i = 0; i < 5; ++i) best[i] = in[i];
}

}  // namespace kopa
