#pragma once

namespace kopa {

// One level's durations, in tenths of a second.
struct LevelTiming {
    int turnTenths;  // one beat of the turn clock
    int moveTenths;  // a whole chosen move, whatever its length
    int pushTenths;  // a whole push by an Advance or Back square
};

}  // namespace kopa
