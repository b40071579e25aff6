#include "play/turn_clock.h"

namespace kopa {

void TurnClock::Restart(int ticks) {
    remaining = ticks;
    length = ticks;
    state = ClockState::Opening;
    running = 1;
    scoreAdjust = 0;
    idleBeats = 0;
}

int TurnClock::TickClock() {
    if (running == 0) return Stopped;
    --remaining;
    if (remaining >= 0) {
        Invalidate();
        return BeatGoesOn;
    }
    remaining = length;
    Invalidate();
    if (state == ClockState::Opening) {
        ++idleBeats;
    } else if (state == ClockState::Resting) {
        --restTurns;
        if (restTurns <= 0) {
            state = ClockState::Chosen;
            return RestOver;
        }
    }
    return BeatEnded;
}

void TurnClock::StartRest(int turns) {
    state = ClockState::Resting;
    restTurns = turns + 1;
}

void TurnClock::Penalise() {
    if (state == ClockState::Waiting || state >= ClockState::Chosen) --scoreAdjust;
}

int TurnClock::FinalAdjustment() {
    if (idleBeats > 5) idleBeats = 5;
    scoreAdjust -= 2 * idleBeats;
    return scoreAdjust;
}

void TurnClock::Draw(Surface& surface, int x, int y) {
    surface.FillRect(x, y, x + 100, y + 50, FrameColour);
    surface.FillRect(x + 10, y + 10, x + 90, y + 40, 0x00000000);
    const Colour bar = (state >= 0 && state <= 4) ? BarColours[state] : 0x00000000;
    const int left = x + 10 + (length - remaining) * 80 / length;
    surface.FillRect(left, y + 10, x + 90, y + 40, bar);
}

}  // namespace kopa
