#pragma once

#include "gfx/rect.h"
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

    // Where each control is drawn and hit.
    static constexpr Rect StartRect = Rect::At({170, 300}, TextButton::Width, TextButton::Height);
    static constexpr Point SelectorPosition = {195, 400};
    static constexpr Rect RaiseRect =
        LevelSelector::RaiseBox.Moved(SelectorPosition.x, SelectorPosition.y);
    static constexpr Rect LowerRect =
        LevelSelector::LowerBox.Moved(SelectorPosition.x, SelectorPosition.y);
    static constexpr Rect RecordsRect =
        Rect::At({480, 450}, LabelButton::Width, LabelButton::Height);

    // The points that the keys click: 5 pixels inside START and inside each
    // end of the level selector.
    static constexpr Point StartKeyPoint = {StartRect.left + 5, StartRect.top + 5};
    static constexpr Point RaiseKeyPoint = {SelectorPosition.x + LevelSelector::RaiseEnd.left + 5,
                                            SelectorPosition.y + LevelSelector::RaiseEnd.top + 5};
    static constexpr Point LowerKeyPoint = {SelectorPosition.x + LevelSelector::LowerEnd.left + 5,
                                            SelectorPosition.y + LevelSelector::LowerEnd.top + 5};

    TitleScene();

    void DrawChildren(Surface& surface, int x, int y) override;
    void DrawBackground(Surface& surface, int x, int y) override;
    void InvalidateChildren() override;
    // START with the selected level, RaiseLevel or LowerLevel (the level
    // moved up or down), Records (records button) or None.
    Command HitTest(int x, int y) override;

    // Makes the screen ready to be shown again after a game or the records.
    void Reset();
    // Gives the selector's arrows their resting looks again.
    void Refresh();
    // `level` (0 to 4) has just been cleared.
    void LevelCleared(int level);
    ProgressRecord GetProgress() const;
    void SetProgress(const ProgressRecord& record);

    int ClearedLevels() const { return clearedLevels; }
    const TextButton& StartButton() const { return startButton; }
    const LevelSelector& Selector() const { return levelSelector; }
    const LabelButton& RecordsButton() const { return recordsButton; }

  private:
    int clearedLevels = 0;
    TextButton startButton;
    LevelSelector levelSelector;
    LabelButton recordsButton;
};

}  // namespace kopa
