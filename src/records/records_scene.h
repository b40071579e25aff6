#pragma once

#include <array>

#include "gfx/levels.h"
#include "gfx/rect.h"
#include "gfx/surface.h"
#include "scene/scene.h"
#include "widgets/label_button.h"

namespace kopa {

// The best-score screen: a heading, a table of the five levels with the best
// score of each, and a back button. It also holds the best scores for the
// whole run; the progress file copies them in and out. Every position is
// absolute: the origin it is rendered at is not used.
class RecordsScene : public Scene {
  public:
    static constexpr Colour Background = 0x00400000;
    static constexpr Colour TextColour = 0x00FFFFFF;
    // Where the back button is drawn and hit.
    static constexpr Rect BackRect = Rect::At({480, 450}, LabelButton::Width, LabelButton::Height);
    static constexpr int NoScore = -1;

    // Every level without a score; the back button shown normal.
    RecordsScene();

    // Makes the back button normal again before the screen is shown.
    void Show();
    // Back (and the back button pressed) strictly inside the back button, else None.
    Command HitTest(int x, int y) override;
    void DrawBackground(Surface& surface, int x, int y) override;
    void DrawChildren(Surface& surface, int x, int y) override;
    void InvalidateChildren() override;

    // Keeps `score` for `level` (0 to 4) if it beats the stored one; a tie
    // keeps the stored score, and other levels change nothing.
    void UpdateBest(int level, int score);
    // The best scores, level 0 first.
    void CopyBestTo(PerLevel<int>& out) const { out = best; }
    // Takes the best scores, level 0 first, as they are.
    void CopyBestFrom(const PerLevel<int>& in) { best = in; }

    // The best score of `level` (0 to 4), NoScore for none.
    int Best(int level) const { return best[level]; }
    const LabelButton& BackButton() const { return backButton; }

  private:
    friend struct TestAccess;

    LabelButton backButton;
    PerLevel<int> best = EachLevel(NoScore);
};

}  // namespace kopa
