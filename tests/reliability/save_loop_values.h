#pragma once

#include <algorithm>

#include "gfx/levels.h"
#include "progress/progress_codec.h"
#include "support/progress_values.h"

namespace kopa::test {

// How many different sets SaveLoopValues gives.
constexpr int SaveLoopSteps = 500;

// The values that save k of a save_loop run writes (k = 1, 2, ...; 0 is what
// the file holds before the run). Each set holds at least what the one before
// held in every field, so that a save, which never lowers what the file holds,
// writes exactly its own set; and no two sets are alike, so the file tells
// which save wrote it.
inline ProgressCodec::Values SaveLoopValues(int k) {
    ProgressCodec::Values values;
    values.record.clearedLevels = std::min(LevelCount, k);
    for (int level = 0; level < LevelCount; ++level)
        values.best[level] = std::clamp(k - 1 - 100 * level, -1, 99);
    return values;
}

// Which of the sets the values are, or -1 for none.
inline int WhichSet(const ProgressCodec::Values& values) {
    for (int k = 0; k < SaveLoopSteps; ++k)
        if (SameValues(values, SaveLoopValues(k))) return k;
    return -1;
}

}  // namespace kopa::test
