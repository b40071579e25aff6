#pragma once

#include "gfx/levels.h"
#include "gfx/rect.h"
#include "scene/component.h"

namespace kopa {

// A 150 by 30 strip that chooses the level to play among those unlocked: an
// arrow box at each end (the left one raises the level, the right one lowers
// it) and "レベル:n" between them. Level indices 0 to 4 show as 1 to 5.
class LevelSelector : public Component {
  public:
    static constexpr int Width = 150;
    static constexpr int Height = 30;
    static constexpr int TopLevel = LevelCount - 1;

    // Each arrow owns a 30 by 30 end of the strip, from the selector's
    // top-left corner; its box is drawn and hit 3 pixels inside that end.
    static constexpr Rect RaiseEnd = {0, 0, 30, 30};
    static constexpr Rect LowerEnd = RaiseEnd.Moved(120, 0);
    static constexpr Rect RaiseBox = RaiseEnd.Inset(3);
    static constexpr Rect LowerBox = RaiseBox.Moved(120, 0);

    // Looks of an arrow box.
    enum class Arrow : int { Disabled = 0, Enabled = 1, Pressed = 2 };
    static constexpr Colour ArrowColours[3] = {0x00404040, 0x00C0C0C0, 0x008080FF};

    // Draws nothing until the selector is shown.
    void Draw(Surface& surface, int x, int y) override;
    // +1 raises the level, -1 lowers it, 0 gives both arrows their resting
    // looks. True when done; false when nothing changed (at the end of the
    // range, for any other delta, or while not shown).
    bool StepLevel(int delta);
    // `cleared` has just been cleared: the level after it becomes selectable
    // (up to the top level), and the selector is shown.
    void RaiseMax(int cleared);
    // The highest selectable level from the saved progress: n from 0 to 4
    // sets it; n of 1 or more shows the selector; n below 0 does nothing.
    void SetMax(int n);

    int MaxLevel() const { return maxLevel; }
    int SelectedLevel() const { return selectedLevel; }
    Arrow RaiseArrow() const { return raiseArrow; }
    Arrow LowerArrow() const { return lowerArrow; }
    bool Shown() const { return shown; }

  private:
    friend struct TestAccess;

    int maxLevel = 0;
    int selectedLevel = 0;
    Arrow raiseArrow = Arrow::Disabled;
    Arrow lowerArrow = Arrow::Disabled;
    bool shown = false;
};

}  // namespace kopa
