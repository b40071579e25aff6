#pragma once

namespace kopa {

// What the board's Update reports on each tick.
struct BoardResult {
    enum : int {
        MoveDone = 0,     // a move or push stopped; the turn is over
        NoEvent = 1,      // nothing to report: idle, gliding, or a push just began
        PastGoal = 2,     // the piece stepped onto the square beyond the goal
        ReachedGoal = 3,  // a move or push stopped exactly on the goal
        KnockedOut = 4,   // a move or push stopped on a knock-out square
        RestBase = 30,    // 30 + N: stopped on a rest square of N turns
    };
};

}  // namespace kopa
