#pragma once

#include <filesystem>

namespace kopa::test {

// The programs the reliability tests run, where the build put them.
inline std::filesystem::path SaveLoopProgram() {
    return KOPA_SAVE_LOOP_PROGRAM;
}

inline std::filesystem::path SaveValuesProgram() {
    return KOPA_SAVE_VALUES_PROGRAM;
}

// The game; empty in a build without it (the core alone).
inline std::filesystem::path GameProgram() {
#ifdef KOPA_GAME_PROGRAM
    return KOPA_GAME_PROGRAM;
#else
    return {};
#endif
}

}  // namespace kopa::test
