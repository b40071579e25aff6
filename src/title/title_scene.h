#pragma once

#include "scene/scene.h"
#include "title/progress_record.h"

namespace kopa {

// The title screen. (Minimal for now: background only.)
class TitleScene : public Scene {
public:
    TitleScene();

    void DrawBackground(Surface& surface, int x, int y) override;
    int HitTest(int x, int y) override;

    void Reset();
    void Refresh();
    void LevelCleared(int level);
    ProgressRecord GetProgress() const;
    void SetProgress(const ProgressRecord& record);

    int clearedLevels = 0;
};

}  // namespace kopa
