#pragma once

#include "records/records_scene.h"
#include "widgets/level_selector.h"

namespace kopa {

// The tests' one way into state that the game's classes keep to themselves:
// to set up a case that play reaches only slowly, or to break a rule on
// purpose and see that it is caught.
struct TestAccess {
    struct SelectorState {
        int maxLevel;
        int selectedLevel;
        LevelSelector::Arrow raiseArrow;
        LevelSelector::Arrow lowerArrow;
        bool shown;
    };
    static void Set(LevelSelector& selector, const SelectorState& state) {
        selector.maxLevel = state.maxLevel;
        selector.selectedLevel = state.selectedLevel;
        selector.raiseArrow = state.raiseArrow;
        selector.lowerArrow = state.lowerArrow;
        selector.shown = state.shown;
    }
    static void SetShown(LevelSelector& selector, bool shown) { selector.shown = shown; }
    static void SetMaxLevel(LevelSelector& selector, int level) { selector.maxLevel = level; }

    static int& Best(RecordsScene& records, int level) { return records.best[level]; }
};

}  // namespace kopa
