#pragma once

#include <array>
#include <cstdint>

#include "gfx/levels.h"

namespace kopa::soak {

// What a soak went through, for its summary.
struct SoakTally {
    std::int64_t ticks = 0;
    std::int64_t keys = 0;
    std::int64_t clicks = 0;
    std::int64_t renders = 0;
    int gamesStarted = 0;
    int cleared = 0;
    int lostPastGoal = 0;
    int lostOnTime = 0;
    int lostKnockedOut = 0;
    int saves = 0;           // progress files written after a cleared game, each read back
    int restarts = 0;        // fresh controllers that loaded the progress file
    int recordsShown = 0;    // times the records screen came up
    int lowestScore = 1000;  // of the cleared games
    int highestScore = -1000;
    PerLevel<int> startedByLevel{};
    PerLevel<int> clearedByLevel{};
    int clearedLevels = 0;               // at the end of the run
    PerLevel<int> best = EachLevel(-1);  // at the end of the run
};

}  // namespace kopa::soak
