#pragma once

namespace kopa {

// How many levels the game has: 0 to LevelCount - 1 in code, shown to the
// player as 1 to LevelCount. Clearing the last one shows the records.
inline constexpr int LevelCount = 5;

}  // namespace kopa
