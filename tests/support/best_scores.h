#pragma once

#include "gfx/levels.h"
#include "records/records_scene.h"

namespace kopa::test {

// The records screen's best scores, level 0 first.
inline PerLevel<int> BestOf(const RecordsScene& records) {
    PerLevel<int> scores{};
    records.CopyBestTo(scores);
    return scores;
}

}  // namespace kopa::test
