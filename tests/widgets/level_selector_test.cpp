/*
 * Drives a level selector through steps, unlocks and saved progress, checking its level, maximum,
 * arrows, shown flag and valid flag. Levels count from 0 and the maximum is the highest one that
 * can be selected, at most 4. An arrow is 0 when the level cannot move its way, 1 at rest and 2
 * just after a step. StepLevel(+1) or StepLevel(-1) moves the level and marks one arrow, and
 * StepLevel(0) then refreshes both. Tests that need a certain starting state write it straight
 * into the selector through TestAccess.
 */
#include "widgets/level_selector.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/surface_pixels.h"
#include "support/test_access.h"

namespace kopa {
namespace {

using Calls = std::vector<std::string>;

using Arrow = LevelSelector::Arrow;

// A visible selector in exactly the given state, whether or not the arrows agree with the level.
// It starts out valid, so a cleared flag later on can only come from the call under test.
LevelSelector Shown(int maxLevel, int selectedLevel, int raiseArrow, int lowerArrow) {
    LevelSelector selector;
    TestAccess::Set(selector, {maxLevel, selectedLevel, test::As<Arrow>(raiseArrow),
                               test::As<Arrow>(lowerArrow), true});
    selector.SetValid(true);
    return selector;
}

TEST(LevelSelector, NewSelectorDrawsNothingAndDoesNotStep) {
    LevelSelector selector;
    EXPECT_EQ(selector.MaxLevel(), 0);
    EXPECT_EQ(selector.SelectedLevel(), 0);
    EXPECT_EQ(test::Number(selector.RaiseArrow()), 0);
    EXPECT_EQ(test::Number(selector.LowerArrow()), 0);
    EXPECT_FALSE(selector.Shown());

    test::RecordingSurface surface;
    selector.Render(surface, 195, 400);
    EXPECT_TRUE(surface.calls.empty());
    EXPECT_TRUE(selector.Valid());  // rendered, though nothing was painted

    // Even the refresh, delta 0, returns 0 here; on a visible selector it returns 1 and asks for a
    // repaint.
    for (int delta : {1, -1, 0}) {
        EXPECT_EQ(selector.StepLevel(delta), 0) << "delta " << delta;
        EXPECT_TRUE(selector.Valid());
        EXPECT_EQ(test::Number(selector.RaiseArrow()), 0);
        EXPECT_EQ(test::Number(selector.LowerArrow()), 0);
    }
}

TEST(LevelSelector, HiddenSelectorIgnoresStepsEvenWithLevelsToGo) {
    // Level 1 of 3 could move either way, so only the shown flag cleared on the next line can be
    // what stops the steps.
    LevelSelector selector = Shown(3, 1, 1, 1);
    TestAccess::SetShown(selector, 0);
    for (int delta : {1, -1, 0}) {
        EXPECT_EQ(selector.StepLevel(delta), 0);
        EXPECT_EQ(selector.SelectedLevel(), 1);
        EXPECT_EQ(test::Number(selector.RaiseArrow()), 1);
        EXPECT_EQ(test::Number(selector.LowerArrow()), 1);
        EXPECT_TRUE(selector.Valid());
    }
}

// One row: the state before, the delta, then what StepLevel returns and the state it leaves. The
// maximum is not listed among the results because no step may change it.
struct StepCase {
    int maxLevel, selectedLevel, raiseArrow, lowerArrow;
    int delta;
    int result, selectedAfter, raiseAfter, lowerAfter;
    // True when the step must clear the valid flag. In the table this goes together with a result
    // of 1.
    bool repaints;
    // Becomes part of the test's name in gtest, so it must be unique in the table and hold no
    // spaces or punctuation.
    const char* name;
};

std::ostream& operator<<(std::ostream& out, const StepCase& c) {
    return out << c.name;
}

class LevelSelectorSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(LevelSelectorSteps, StepAsTheTableSays) {
    const StepCase& c = GetParam();
    LevelSelector selector = Shown(c.maxLevel, c.selectedLevel, c.raiseArrow, c.lowerArrow);
    EXPECT_EQ(selector.StepLevel(c.delta), c.result);
    EXPECT_EQ(selector.SelectedLevel(), c.selectedAfter);
    EXPECT_EQ(test::Number(selector.RaiseArrow()), c.raiseAfter);
    EXPECT_EQ(test::Number(selector.LowerArrow()), c.lowerAfter);
    // The flag is compared as a number: a step that repaints must leave 0, a refused one must
    // leave the 1 that Shown set.
    EXPECT_EQ(selector.Valid(), c.repaints ? 0 : 1);
    EXPECT_EQ(selector.MaxLevel(), c.maxLevel);
    EXPECT_TRUE(selector.Shown());
}

// A moving step does not look at the limits for its arrows; the refresh does. In LowerToFirst the
// level goes from 1 to 0 and the lower arrow becomes 2, though nothing is below level 0.
// RefreshAtFirst shows the next stage, where that 2 becomes 0.
INSTANTIATE_TEST_SUITE_P(Table, LevelSelectorSteps,
                         ::testing::Values(
                             // Raising: only the raise arrow changes its look.
                             StepCase{2, 0, 1, 0, +1, 1, 1, 2, 0, true, "RaiseFromFirst"},
                             StepCase{4, 3, 1, 1, +1, 1, 4, 2, 1, true, "RaiseToTop"},
                             StepCase{2, 2, 0, 1, +1, 0, 2, 0, 1, false, "RaiseAtMax"},
                             StepCase{4, 4, 0, 1, +1, 0, 4, 0, 1, false, "RaiseAtTopLevel"},
                             StepCase{0, 0, 0, 0, +1, 0, 0, 0, 0, false, "RaiseWithOnlyOneLevel"},
                             // Lowering: only the lower arrow changes its look.
                             StepCase{2, 2, 0, 1, -1, 1, 1, 0, 2, true, "LowerFromMax"},
                             StepCase{4, 1, 1, 1, -1, 1, 0, 1, 2, true, "LowerToFirst"},
                             StepCase{2, 0, 1, 0, -1, 0, 0, 1, 0, false, "LowerAtFirst"},
                             // Refreshing: resting looks by where the level can move.
                             StepCase{2, 1, 2, 0, 0, 1, 1, 1, 1, true, "RefreshInTheMiddle"},
                             StepCase{2, 2, 2, 2, 0, 1, 2, 0, 1, true, "RefreshAtMax"},
                             StepCase{2, 0, 0, 2, 0, 1, 0, 1, 0, true, "RefreshAtFirst"},
                             StepCase{0, 0, 2, 2, 0, 1, 0, 0, 0, true, "RefreshWithOnlyOneLevel"},
                             StepCase{4, 4, 1, 1, 0, 1, 4, 0, 1, true, "RefreshAtTopLevel"},
                             // Any other delta does nothing.
                             StepCase{4, 2, 1, 1, +2, 0, 2, 1, 1, false, "PlusTwo"},
                             StepCase{4, 2, 1, 1, -2, 0, 2, 1, 1, false, "MinusTwo"},
                             StepCase{4, 2, 1, 1, 100, 0, 2, 1, 1, false, "Hundred"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// How the selector looks in each of its states is held by the title's
// recorded states (tests/pixels); here, where it goes and when it is drawn.
TEST(LevelSelector, DrawsTheSamePictureAtAnyOrigin) {
    // The element type is deduced from the first entry alone, so that one must name std::pair
    // while the others can be plain braces.
    for (const auto& [raise, lower] : {std::pair{2, 1}, {0, 1}, {1, 2}}) {
        EXPECT_EQ(test::MovedAlike(Shown(4, 2, raise, lower), {0, 0}, {195, 400}, 150, 30), "")
            << "arrows " << raise << ", " << lower;
    }
}

TEST(LevelSelector, FirstClearThenRefreshShowsLevelOneWithOnlyTheRaiseArrowEnabled) {
    LevelSelector selector;
    // Clearing level 0 moves the maximum to 1 and shows the selector, which the refresh below
    // depends on, since a hidden selector ignores StepLevel.
    selector.RaiseMax(0);
    EXPECT_EQ(selector.MaxLevel(), 1);
    EXPECT_TRUE(selector.Shown());
    EXPECT_EQ(selector.StepLevel(0), 1);
    // Level one in the test's name is index 0 here. It is below the maximum of 1, so the raise
    // arrow rests at 1, and nothing lies below it, so the lower arrow is 0.
    EXPECT_EQ(selector.SelectedLevel(), 0);
    EXPECT_EQ(test::Number(selector.RaiseArrow()), 1);
    EXPECT_EQ(test::Number(selector.LowerArrow()), 0);
    EXPECT_EQ(test::RenderCalls(selector, 195, 400), test::DrawCalls(selector, 195, 400));
}

TEST(LevelSelector, RaisingThroughThreeLevelsWithRefreshes) {
    LevelSelector selector;
    TestAccess::SetShown(selector, 1);
    TestAccess::SetMaxLevel(selector, 2);
    // The two setters above leave the arrows as they were in a new selector, both 0. The refresh
    // works them out from level 0 of 2, and it must come after SetShown to have an effect.
    selector.StepLevel(0);
    // {selected level, raise arrow, lower arrow}, and one render drawing the
    // whole selector.
    const auto shows = [&selector](int level, int raise, int lower) {
        EXPECT_EQ(selector.SelectedLevel(), level);
        EXPECT_EQ(test::Number(selector.RaiseArrow()), raise);
        EXPECT_EQ(test::Number(selector.LowerArrow()), lower);
        const Calls whole = test::DrawCalls(selector, 195, 400);
        // Rendering leaves the selector valid, so between two calls of this check there must be a
        // step that repaints, or the second would record nothing.
        EXPECT_EQ(test::RenderCalls(selector, 195, 400), whole);
    };
    shows(0, 1, 0);
    EXPECT_EQ(selector.StepLevel(+1), 1);
    shows(1, 2, 0);  // the lower arrow keeps its look until the refresh
    selector.StepLevel(0);
    shows(1, 1, 1);
    EXPECT_EQ(selector.StepLevel(+1), 1);
    EXPECT_EQ(selector.StepLevel(0), 1);
    shows(2, 0, 1);

    // At the top a further raise repaints nothing.
    EXPECT_EQ(selector.StepLevel(+1), 0);
    // The last check already rendered the selector, and the refused step left it valid, so Render
    // has nothing to do.
    EXPECT_TRUE(test::RenderCalls(selector, 195, 400).empty());
}

// The new maximum is the larger of the old one and cleared + 1, held to 4. With a maximum of 1,
// clearing 3 gives 4; with 3, clearing 1 gives only 2, so 3 stays.
struct RaiseMaxCase {
    int maxBefore, shownBefore, cleared, maxAfter;
};

TEST(LevelSelector, RaiseMaxUnlocksTheNextLevelUpToTheTopAndShows) {
    const RaiseMaxCase cases[] = {
        {0, 0, 0, 1},                // the first clear
        {1, 1, 1, 2},                // clearing the highest unlocked level
        {1, 1, 3, 4},                // a jump is taken as it comes
        {3, 1, 3, 4},                // up to the last level
        {4, 1, 4, 4},                // the last level cleared again: only shown
        {4, 0, 4, 4}, {3, 1, 1, 3},  // clearing a lower level changes nothing
        {2, 0, 0, 2},
    };
    for (const RaiseMaxCase& c : cases) {
        LevelSelector selector = Shown(c.maxBefore, 0, 1, 0);
        // Shown always returns a visible selector, so the row's own flag has to be written over
        // it.
        TestAccess::SetShown(selector, c.shownBefore);
        selector.RaiseMax(c.cleared);
        EXPECT_EQ(selector.MaxLevel(), c.maxAfter) << c.maxBefore << " cleared " << c.cleared;
        EXPECT_TRUE(selector.Shown());
        EXPECT_EQ(selector.SelectedLevel(), 0);
        EXPECT_EQ(test::Number(selector.RaiseArrow()), 1);
        EXPECT_EQ(test::Number(selector.LowerArrow()), 0);
        // RaiseMax does not ask for a repaint itself. A valid selector is not drawn by Render, so
        // the change appears only after something such as StepLevel(0) clears the flag.
        EXPECT_TRUE(selector.Valid());
    }
}

// Here n is the maximum itself, not a cleared level, and unlike RaiseMax it can lower the old
// value: 3 with n = 0 becomes 0. Zero leaves the shown flag as it was, and a positive n sets it.
struct SetMaxCase {
    int maxBefore, shownBefore, n, maxAfter, shownAfter;
};

TEST(LevelSelector, SetMaxFromSavedProgress) {
    const SetMaxCase cases[] = {
        {0, 0, 0, 0, 0},  // nothing cleared: stays hidden
        {3, 1, 0, 0, 1},  // 0 lowers the maximum but does not hide
        {0, 0, 1, 1, 1},  {0, 0, 4, 4, 1},  {2, 0, 5, 2, 1},  // above 4: shown, maximum kept
        {0, 0, 7, 0, 1},  {2, 0, -1, 2, 0},                   // negative: nothing changes
        {3, 1, -9, 3, 1},
    };
    for (const SetMaxCase& c : cases) {
        LevelSelector selector = Shown(c.maxBefore, 0, 1, 0);
        TestAccess::SetShown(selector, c.shownBefore);
        selector.SetMax(c.n);
        EXPECT_EQ(selector.MaxLevel(), c.maxAfter) << "n " << c.n;
        EXPECT_EQ(selector.Shown(), c.shownAfter) << "n " << c.n;
        EXPECT_EQ(selector.SelectedLevel(), 0);
        // As with RaiseMax, the caller must refresh before the new maximum can be seen.
        EXPECT_TRUE(selector.Valid());
    }
}

}  // namespace
}  // namespace kopa
