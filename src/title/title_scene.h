#pragma once

#include "gfx/surface.h"
#include "progress/progress_record.h"
#include "scene/scene.h"
#include "widgets/label_button.h"
#include "widgets/level_selector.h"
#include "widgets/text_button.h"

namespace kopa {

// The title screen: the program title, START, the level selector and the
// records button. It also holds the player's progress, the number of levels
// cleared so far. Every position is absolute: the origin it is rendered at is
// not used.
class TitleScene : public Scene {
  public:
    // "ルルポ": the program title, also the window caption.
    static constexpr char TitleText[] = "\x83\x8B\x83\x8B\x83\x7C";
    static constexpr Colour Background = 0x00400000;
    static constexpr Colour TitleColour = 0x00FFFFFF;
    static constexpr Point SelectorPosition = {195, 400};
    static constexpr Point RecordsPosition = {480, 450};

    TitleScene();

    void DrawChildren(Surface& surface, int x, int y) override;
    void DrawBackground(Surface& surface, int x, int y) override;
    void InvalidateChildren() override;
    // 50 + the selected level (START), 10 or 11 (the level moved up or down),
    // 14 (records button) or 0.
    int HitTest(int x, int y) override;

    // Makes the screen ready to be shown again after a game or the records.
    void Reset();
    // Gives the selector's arrows their resting looks again.
    void Refresh();
    // `level` (0 to 4) has just been cleared.
    void LevelCleared(int level);
    ProgressRecord GetProgress() const;
    void SetProgress(const ProgressRecord& record);

    int clearedLevels = 0;
    TextButton startButton;
    Point startPosition = {170, 300};
    LevelSelector levelSelector;
    LabelButton recordsButton;
};

}  // namespace kopa
