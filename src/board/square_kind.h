#pragma once

namespace kopa {

// What a square of the track is; also the index of its fill colour.
enum class SquareKind : int {
    Void = 0,      // the invisible square after the goal
    Blank = 1,     // plain square
    Start = 2,     // first square
    Goal = 3,      // a move must stop exactly here
    Advance = 4,   // pushes the piece on
    Back = 5,      // pushes the piece back
    Rest = 6,      // the player sits out turns
    KnockOut = 7,  // stopping here ends the game
};

inline constexpr int SquareKindCount = 8;

}  // namespace kopa
