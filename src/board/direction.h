#pragma once

namespace kopa {

// The way a move walks the track.
struct Direction {
    enum : int {
        Forward = 0,   // toward the goal, along next links
        Backward = 1,  // toward the start, along prev links
    };
};

}  // namespace kopa
