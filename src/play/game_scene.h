#pragma once

#include "board/board.h"
#include "gfx/random_source.h"
#include "gfx/rect.h"
#include "play/number_pad.h"
#include "play/scene_result.h"
#include "play/status_panel.h"
#include "play/turn_clock.h"
#include "scene/command_code.h"
#include "scene/scene.h"

namespace kopa {

// The play screen: the track, the message box, the turn clock and the number
// pad. Applies the turn rules to the player's choices and, once a tick,
// advances the board and then the clock and reports how the game stands as a
// SceneResult.
class GameScene : public Scene {
  public:
    static constexpr Colour Background = 0x00FFFF80;
    // Where the instruments stand, from the screen's origin.
    static constexpr Point StatusPanelPosition = {50, 20};
    static constexpr Point ClockPosition = {370, 30};
    static constexpr Point NumberPadPosition = {77, 97};
    // Where a click chooses a number.
    static constexpr Rect NumberBoxesRect =
        NumberPad::BoxRow.Moved(NumberPadPosition.x, NumberPadPosition.y);

    // Lays out a first track for level 0 at once.
    explicit GameScene(RandomSource& random);

    // Stores a level of 0 to 4; any other value keeps the one stored.
    void SetLevel(int newLevel);
    // A new track at `level`, the clock restarted, the pad and message cleared.
    void StartGame();
    // One tick of play.
    SceneResult Update();
    // Number1 to Number6 choose 1 to 6, ScrollUp and ScrollDown scroll the
    // track; other codes do nothing.
    void Command(CommandCode code);
    // The score of a cleared game: the board's total and the clock's share.
    int FinalScore() const;
    // The code of the number box under the point (Number1 to Number6), or None.
    kopa::Command HitTest(int x, int y) override;

    void DrawChildren(Surface& surface, int x, int y) override;
    void DrawBackground(Surface& surface, int x, int y) override;
    void InvalidateChildren() override;

    int Level() const { return level; }
    const Board& Track() const { return board; }
    const StatusPanel& Panel() const { return statusPanel; }
    const TurnClock& Clock() const { return clock; }
    const NumberPad& Pad() const { return numberPad; }

  private:
    friend struct TestAccess;

    // The turn rules at the end of a beat.
    SceneResult OnBeatEnd();

    Board board;
    StatusPanel statusPanel;
    TurnClock clock;
    NumberPad numberPad;
    int level = 0;
};

}  // namespace kopa
