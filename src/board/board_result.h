#pragma once

namespace kopa {

// What the board's Update reports on each tick: what happened and, for a
// rest, for how many turns.
struct BoardResult {
    enum class Event : int {
        MoveDone = 0,     // a move or push stopped; the turn is over
        NoEvent = 1,      // nothing to report: idle, gliding, or a push just began
        PastGoal = 2,     // the piece stepped onto the square beyond the goal
        ReachedGoal = 3,  // a move or push stopped exactly on the goal
        KnockedOut = 4,   // a move or push stopped on a knock-out square
        Rest = 30,        // stopped on a rest square of restTurns turns
    };
    using enum Event;

    // Every event but Rest stands alone, so an event converts to its result.
    constexpr BoardResult(Event what = NoEvent) : event(what) {}
    static constexpr BoardResult RestFor(int turns) {
        BoardResult result(Rest);
        result.restTurns = turns;
        return result;
    }

    Event event = NoEvent;
    int restTurns = 0;

    friend constexpr bool operator==(const BoardResult&, const BoardResult&) = default;
};

}  // namespace kopa
