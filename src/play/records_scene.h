#pragma once

#include "scene/scene.h"

namespace kopa {

// The best-score screen; also holds the best scores for the whole run.
// (Minimal for now: background and scores only.)
class RecordsScene : public Scene {
public:
    RecordsScene();

    void Show();
    int HitTest(int x, int y) override;
    void DrawBackground(Surface& surface, int x, int y) override;
    void UpdateBest(int level, int score);
    void CopyBestTo(int* out) const;
    void CopyBestFrom(const int* in);

    int best[5] = {-1, -1, -1, -1, -1};
};

}  // namespace kopa
