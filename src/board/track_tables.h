#pragma once

#include <array>
#include <span>

#include "board/level_timing.h"
#include "board/track_event.h"
#include "gfx/levels.h"

namespace kopa {

// Per level: beat, move and push durations in tenths of a second.
inline constexpr PerLevel<LevelTiming> LevelTable = ByLevel<LevelTiming>({
    {50, 10, 5},
    {40, 10, 5},
    {35, 10, 5},
    {30, 9, 4},
    {27, 8, 4},
});

// Grid rows of each level's track; the grid is five cells wide.
inline constexpr PerLevel<int> TrackRows = ByLevel({6, 7, 8, 9, 10});

inline constexpr int GridColumns = 5;
inline constexpr int GridCells = 50;

// The stored paths: each visits every cell of its level's grid once, starting
// at cell 0 and stepping between grid neighbours only.
inline constexpr int PathCount = 13;
extern const std::array<std::span<const int>, PathCount> TrackPaths;

// The stored event sets, by the numbers the layout draws produce; numbers no
// draw produces are empty.
inline constexpr int EventSetCount = 133;
extern const std::array<std::span<const TrackEvent>, EventSetCount> EventSets;

}  // namespace kopa
