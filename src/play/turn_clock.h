#pragma once

#include "scene/component.h"

namespace kopa {

// Where the turn stands; also picks the colour of the gauge's bar.
struct ClockState {
    enum : int {
        Waiting = 0,  // a beat ended mid-move; the choice opens when the move ends
        Opening = 1,  // no choice made yet in this game
        Due = 2,      // a choice is due before the beat ends
        Chosen = 3,   // a choice was made in this beat (or a rest has just ended)
        Resting = 4,  // sitting out restTurns more beat ends
    };
};

// The beat of a game: counts ticks in beats of `length` + 1, shows the time
// left in the beat as a shrinking bar, and keeps the clock's share of the
// final score (refused choices and beats idled before the first choice).
class TurnClock : public Component {
  public:
    // What TickClock reports.
    enum : int {
        Stopped = -1,
        BeatEnded = 0,
        BeatGoesOn = 1,
        RestOver = 2,
    };

    // Bar colours by state, 0x00BBGGRR.
    static constexpr Colour BarColours[5] = {0x00000000, 0x00FFFFFF, 0x0000FFFF, 0x000000FF,
                                             0x00FF8080};
    static constexpr Colour FrameColour = 0x00A08080;

    // Starts a game's clock with beats of ticks + 1 ticks, in Opening.
    void Restart(int ticks);
    // One tick: -1 stopped, 1 the beat goes on, 0 a beat ended, 2 the beat
    // and with it the rest ended (state is then Chosen).
    int TickClock();
    // Sits out `turns` beats after the current one.
    void StartRest(int turns);
    // A refused choice: one point off, except in Opening and Due.
    void Penalise();
    // The clock's share of the final score; lowers the counters, so once a game.
    int FinalAdjustment();
    void Draw(Surface& surface, int x, int y) override;

    int remaining = 1;
    int length = 1;
    int state = ClockState::Opening;
    int running = 0;
    int restTurns = 0;
    int scoreAdjust = 0;
    int idleBeats = 0;
};

}  // namespace kopa
