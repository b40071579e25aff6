#pragma once

#include <array>
#include <cstddef>

namespace kopa {

// How many levels the game has: 0 to LevelCount - 1 in code, shown to the
// player as 1 to LevelCount. Clearing the last one shows the records.
inline constexpr int LevelCount = 5;

// A value for each level, level 0 first.
template <class T>
using PerLevel = std::array<T, LevelCount>;

// The same value for every level: a table that grows with the level count.
template <class T>
constexpr PerLevel<T> EachLevel(const T& value) {
    PerLevel<T> table{};
    table.fill(value);
    return table;
}

// A table written out level by level, level 0 first. It must name every
// level: a table with an entry too few or too many stops the build, where a
// sized array would take the missing levels as zeros.
template <class T, std::size_t N>
constexpr PerLevel<T> ByLevel(const T (&entries)[N]) {
    static_assert(N == LevelCount, "a table of levels has one entry for each level");
    PerLevel<T> table{};
    for (std::size_t i = 0; i < N; ++i) table[i] = entries[i];
    return table;
}

}  // namespace kopa
