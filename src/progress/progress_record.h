#pragma once

namespace kopa {

// What the title screen exchanges with the progress file.
struct ProgressRecord {
    int reserved = 0;
    int clearedLevels = 0;
};

}  // namespace kopa
