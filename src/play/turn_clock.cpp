/*
 * Counts a beat down tick by tick, keeps the score adjustments and paints the gauge. The state,
 * set here and by the header's verbs, decides what the end of a beat does. Draw records what it
 * painted so that the next call can paint less.
 */
#include "play/turn_clock.h"

#include <algorithm>

namespace kopa {

void TurnClock::Restart(int ticks) {
    remaining = ticks;
    length = ticks;
    state = ClockState::Opening;
    running = true;
    scoreAdjust = 0;
    idleBeats = 0;
}

TurnClock::Tick TurnClock::TickClock() {
    if (!running) return Tick::Stopped;
    --remaining;
    // With length 3 the ticks leave 2, 1 and 0, and the fourth ends the beat.
    if (remaining >= 0) {
        Invalidate();
        return Tick::BeatGoesOn;
    }
    remaining = length;
    Invalidate();
    if (state == ClockState::Opening) {
        ++idleBeats;
    } else if (state == ClockState::Resting) {
        --restTurns;
        if (restTurns <= 0) {
            state = ClockState::Chosen;
            return Tick::RestOver;
        }
    }
    return Tick::BeatEnded;
}

void TurnClock::StartRest(int turns) {
    state = ClockState::Resting;
    // The current beat's end uses up one: StartRest(1) stores 2, the next end leaves 1, and the
    // one after gives RestOver.
    restTurns = turns + 1;
}

void TurnClock::Penalise() {
    if (state == ClockState::Waiting || state >= ClockState::Chosen) --scoreAdjust;
}

int TurnClock::FinalAdjustment() const {
    // Seven idle beats and one refused choice give -1 - 2 * 5 = -11.
    return scoreAdjust - 2 * std::min(idleBeats, 5);
}

void TurnClock::Draw(Surface& surface, int x, int y) {
    const int look = static_cast<int>(state);
    const Colour bar = look >= 0 && look <= 4 ? BarColours[look] : 0x00000000;
    const Rect frame = Frame.Moved(x, y);
    const Rect track = BarTrack.Moved(x, y);
    const int left = track.left + (length - remaining) * track.Width() / length;
    const bool same = barShown && shownAt.x == x && shownAt.y == y && shownColour == bar;
    if (same && left >= shownLeft) {
        // The bar only shrank: black where it was.
        if (left > shownLeft)
            surface.FillRect(shownLeft, track.top, left, track.bottom, 0x00000000);
    } else {
        FillRect(surface, frame, FrameColour);
        FillRect(surface, track, 0x00000000);
        surface.FillRect(left, track.top, track.right, track.bottom, bar);
    }
    barShown = true;
    shownAt = Point{x, y};
    shownColour = bar;
    shownLeft = left;
}

}  // namespace kopa
