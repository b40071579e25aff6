#pragma once

namespace kopa {

// What the play screen's Update reports to the controller.
enum class SceneResult : int {
    Continue = 0,
    LostPastGoal = 2,
    Cleared = 3,
    LostOnTime = 4,
    LostKnockedOut = 5,
};

}  // namespace kopa
