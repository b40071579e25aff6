#pragma once

#include "gfx/rect.h"
#include "scene/component.h"

namespace kopa {

// Where the turn stands; also picks the colour of the gauge's bar.
enum class ClockState : int {
    Waiting = 0,  // a beat ended mid-move; the choice opens when the move ends
    Opening = 1,  // no choice made yet in this game
    Due = 2,      // a choice is due before the beat ends
    Chosen = 3,   // a choice was made in this beat (or a rest has just ended)
    Resting = 4,  // sitting out restTurns more beat ends
};

// The beat of a game: counts ticks in beats of `length` + 1, shows the time
// left in the beat as a shrinking bar, and keeps the clock's share of the
// final score (refused choices and beats idled before the first choice).
// The play screen applies the turn rules through the verbs below.
//
// The bar moves at every tick: while the surface still holds the gauge as it
// was last drawn, a drawing paints only the strip the bar gave up, and the
// whole gauge only when the bar grew back or changed its colour.
class TurnClock : public Component {
  public:
    // What TickClock reports.
    enum class Tick : int {
        Stopped = -1,
        BeatEnded = 0,
        BeatGoesOn = 1,
        RestOver = 2,  // the beat and with it the rest ended; the state is Chosen
    };
    using enum Tick;

    // Bar colours by state, 0x00BBGGRR.
    static constexpr Colour BarColours[5] = {0x00000000, 0x00FFFFFF, 0x0000FFFF, 0x000000FF,
                                             0x00FF8080};
    static constexpr Colour FrameColour = 0x00A08080;
    // The gauge from its top-left corner: the frame and, 10 inside it, the
    // black track the bar shrinks along.
    static constexpr Rect Frame = {0, 0, 100, 50};
    static constexpr Rect BarTrack = Frame.Inset(10);

    // Starts a game's clock with beats of ticks + 1 ticks, in Opening.
    void Restart(int ticks);
    // One tick of the beat.
    Tick TickClock();
    // Sits out `turns` beats after the current one.
    void StartRest(int turns);
    // A refused choice: one point off, except in Opening and Due.
    void Penalise();
    // The clock's share of the final score: the refused choices and two
    // points for each beat idled before the first choice, five at most.
    int FinalAdjustment() const;
    void Draw(Surface& surface, int x, int y) override;
    // The gauge was drawn over: the next drawing is whole.
    void Cover() {
        Invalidate();
        barShown = false;
    }

    // The turn rules' steps.
    // A choice is taken in this beat.
    void TakeChoice() { state = ClockState::Chosen; }
    // A choice is due before this beat ends.
    void CallForChoice() { state = ClockState::Due; }
    // The beat ended while the piece still moves: the choice waits for the move.
    void AwaitMoveEnd() { state = ClockState::Waiting; }
    // The game is over: the clock ticks no more.
    void Stop() { running = false; }

    // Whether a choice is taken now.
    bool TakesChoice() const { return state == ClockState::Opening || state == ClockState::Due; }
    ClockState State() const { return state; }
    bool Running() const { return running; }
    int Remaining() const { return remaining; }
    int Length() const { return length; }
    int RestTurns() const { return restTurns; }
    int ScoreAdjust() const { return scoreAdjust; }
    int IdleBeats() const { return idleBeats; }

  private:
    friend struct TestAccess;

    int remaining = 1;
    int length = 1;
    ClockState state = ClockState::Opening;
    bool running = false;
    int restTurns = 0;
    int scoreAdjust = 0;
    int idleBeats = 0;

    // The gauge as the surface holds it, while barShown.
    bool barShown = false;
    Point shownAt{0, 0};
    Colour shownColour = 0;
    int shownLeft = 0;
};

}  // namespace kopa
