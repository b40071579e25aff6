#pragma once

namespace kopa {

// The way a move walks the track.
enum class Direction : int {
    Forward = 0,   // toward the goal, along next links
    Backward = 1,  // toward the start, along prev links
};

}  // namespace kopa
