#pragma once

#include "progress/progress_codec.h"

namespace kopa::test {

// The two sets of values that save_loop writes in turn: save k of a run
// (k = 0, 1, ...) writes SaveLoopValues(k % 2).
inline ProgressCodec::Values SaveLoopValues(int which) {
    ProgressCodec::Values values;
    if (which == 0) {
        values.record.clearedLevels = 2;
        const int best[5] = {10, -1, 33, -1, -1};
        for (int i = 0; i < 5; ++i) values.best[i] = best[i];
    } else {
        values.record.clearedLevels = 5;
        const int best[5] = {99, 0, 57, 8, 12};
        for (int i = 0; i < 5; ++i) values.best[i] = best[i];
    }
    return values;
}

}  // namespace kopa::test
