/*
 * Checks the level selector's stepping, drawing and unlocking of levels. StepLevel moves the
 * selected level and gives the used arrow its pressed look, and StepLevel(0) afterwards puts both
 * arrows back to the looks that fit the level. Either one clears the valid flag when it takes
 * effect, and Render then repaints. RaiseMax and SetMax change how far the level can go and
 * whether the selector shows, but leave the arrows and the valid flag alone. Levels count from 0
 * inside and from 1 on the screen.
 */
#include "widgets/level_selector.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/test_access.h"

namespace kopa {
namespace {

using Calls = std::vector<std::string>;

// "レベル" in Shift-JIS, as the selector shows it before ":" and the number.
const std::string LevelText = "\x83\x8C\x83\x78\x83\x8B";

using Arrow = LevelSelector::Arrow;

// Puts a selector straight into a given state, even one that stepping would not reach. The arrows
// are 0 for disabled, 1 for enabled and 2 for pressed. It is marked valid so that a test can tell
// whether the next call asks for a repaint.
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

    // The Render above set the valid flag, so a step that wrongly asked for a repaint would show
    // here. Even the refresh with 0 is refused while the selector is hidden.
    for (int delta : {1, -1, 0}) {
        EXPECT_EQ(selector.StepLevel(delta), 0) << "delta " << delta;
        EXPECT_TRUE(selector.Valid());
        EXPECT_EQ(test::Number(selector.RaiseArrow()), 0);
        EXPECT_EQ(test::Number(selector.LowerArrow()), 0);
    }
}

TEST(LevelSelector, HiddenSelectorIgnoresStepsEvenWithLevelsToGo) {
    // With maximum 3 and level 1 both directions are open, so only the hidden state can be what
    // stops the steps.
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

// One row of the step table: the state before, the delta, then the returned value and the state
// after. The result is 1 when the step took effect and 0 when it was refused, and repaints tells
// whether the valid flag must be cleared.
struct StepCase {
    int maxLevel, selectedLevel, raiseArrow, lowerArrow;
    int delta;
    int result, selectedAfter, raiseAfter, lowerAfter;
    bool repaints;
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
    EXPECT_EQ(selector.Valid(), c.repaints ? 0 : 1);
    // No step may change how many levels are unlocked or hide the selector, whatever the delta.
    EXPECT_EQ(selector.MaxLevel(), c.maxLevel);
    EXPECT_TRUE(selector.Shown());
}

// In RaiseToTop level 3 goes to 4, and the raise arrow becomes 2 although no higher level is left;
// only a refresh, as in RefreshAtTopLevel, turns it to 0. The last argument names each case after
// its row, and GoogleTest needs these names to be unique and made of plain identifier characters.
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

// The raise arrow is the left box with the triangle pointing up, the lower arrow the right box
// with the triangle pointing down. The text is centred on the 150-pixel strip, 195 + 75 - 32 =
// 238, and level 1 is written as 2. The order of the calls matters, since the strip would cover
// boxes and text painted before it.
TEST(LevelSelector, DrawsStripArrowBoxesTrianglesAndText) {
    LevelSelector selector = Shown(3, 1, 2, 1);
    test::RecordingSurface surface;
    selector.Draw(surface, 195, 400);
    // The text is 8 bytes, 64 pixels wide on the recording surface.
    EXPECT_EQ(surface.calls, (Calls{
                                 "fill 195 400 345 430 FFFFFF",
                                 "fill 198 403 222 427 8080FF",
                                 "fill 318 403 342 427 C0C0C0",
                                 "triangle 210 408 203 422 217 422 000000 000000",
                                 "triangle 330 422 323 408 337 408 000000 000000",
                                 "textout 238 405 000000 FFFFFF " + LevelText + ":2",
                             }));
}

// With the origin at 0 the recorded numbers are the offsets themselves. The raise arrow in state 0
// gives the dark grey box 404040, and level 4 is written as 5.
TEST(LevelSelector, DrawsAtAnyOrigin) {
    LevelSelector selector = Shown(4, 4, 0, 1);
    test::RecordingSurface surface;
    selector.Draw(surface, 0, 0);
    EXPECT_EQ(surface.calls.at(0), "fill 0 0 150 30 FFFFFF");
    EXPECT_EQ(surface.calls.at(1), "fill 3 3 27 27 404040");
    EXPECT_EQ(surface.calls.at(2), "fill 123 3 147 27 C0C0C0");
    EXPECT_EQ(surface.calls.at(3), "triangle 15 8 8 22 22 22 000000 000000");
    EXPECT_EQ(surface.calls.at(4), "triangle 135 22 128 8 142 8 000000 000000");
    EXPECT_EQ(surface.calls.at(5), "textout 43 5 000000 FFFFFF " + LevelText + ":5");
}

TEST(LevelSelector, FirstClearThenRefreshShowsLevelOneWithOnlyTheRaiseArrowEnabled) {
    LevelSelector selector;
    // RaiseMax has to come before the refresh, because a hidden selector ignores StepLevel. It
    // unlocks level 1 and shows the selector, and the refresh then enables the raise arrow, as
    // level 0 can only go up.
    selector.RaiseMax(0);
    EXPECT_EQ(selector.MaxLevel(), 1);
    EXPECT_TRUE(selector.Shown());
    EXPECT_EQ(selector.StepLevel(0), 1);

    test::RecordingSurface surface;
    selector.Render(surface, 195, 400);
    ASSERT_EQ(surface.calls.size(), 6u);
    EXPECT_EQ(surface.calls[1], "fill 198 403 222 427 C0C0C0");
    EXPECT_EQ(surface.calls[2], "fill 318 403 342 427 404040");
    EXPECT_EQ(surface.calls[5], "textout 238 405 000000 FFFFFF " + LevelText + ":1");
}

TEST(LevelSelector, RaisingThroughThreeLevelsWithRefreshes) {
    LevelSelector selector;
    TestAccess::SetShown(selector, 1);
    TestAccess::SetMaxLevel(selector, 2);
    selector.StepLevel(0);
    test::RecordingSurface surface;
    // Returns the calls of this one Render. The list is empty when the selector is still valid,
    // which the last check relies on.
    auto render = [&] {
        surface.Clear();
        selector.Render(surface, 195, 400);
        return surface.calls;
    };
    Calls calls = render();
    EXPECT_EQ(calls.at(1), "fill 198 403 222 427 C0C0C0");
    EXPECT_EQ(calls.at(2), "fill 318 403 342 427 404040");

    EXPECT_EQ(selector.StepLevel(+1), 1);
    calls = render();
    EXPECT_EQ(calls.at(1), "fill 198 403 222 427 8080FF");
    EXPECT_EQ(calls.at(2), "fill 318 403 342 427 404040");  // keeps its look until the refresh
    EXPECT_EQ(calls.at(5), "textout 238 405 000000 FFFFFF " + LevelText + ":2");

    selector.StepLevel(0);
    calls = render();
    EXPECT_EQ(calls.at(1), "fill 198 403 222 427 C0C0C0");
    EXPECT_EQ(calls.at(2), "fill 318 403 342 427 C0C0C0");

    // Step and refresh without a Render between them: the pressed look 8080FF is never painted,
    // and the one repaint shows the resting arrows at level 2, the maximum.
    EXPECT_EQ(selector.StepLevel(+1), 1);
    EXPECT_EQ(selector.StepLevel(0), 1);
    calls = render();
    EXPECT_EQ(calls.at(1), "fill 198 403 222 427 404040");
    EXPECT_EQ(calls.at(2), "fill 318 403 342 427 C0C0C0");
    EXPECT_EQ(calls.at(5), "textout 238 405 000000 FFFFFF " + LevelText + ":3");

    // At the top a further raise repaints nothing.
    EXPECT_EQ(selector.StepLevel(+1), 0);
    EXPECT_TRUE(render().empty());
}

// The maximum and shown flag before, the level just cleared, and the maximum expected after. In
// every row that is the larger of the old maximum and cleared + 1, held to 4: 1 with 3 cleared
// gives 4, while 3 with 1 cleared stays 3.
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
        TestAccess::SetShown(selector, c.shownBefore);
        selector.RaiseMax(c.cleared);
        EXPECT_EQ(selector.MaxLevel(), c.maxAfter) << c.maxBefore << " cleared " << c.cleared;
        EXPECT_TRUE(selector.Shown());
        EXPECT_EQ(selector.SelectedLevel(), 0);
        // The arrows keep their looks and no repaint is asked for, even when a hidden selector
        // becomes shown. A caller gets both by calling StepLevel(0) afterwards.
        EXPECT_EQ(test::Number(selector.RaiseArrow()), 1);
        EXPECT_EQ(test::Number(selector.LowerArrow()), 0);
        EXPECT_TRUE(selector.Valid());
    }
}

// The state before, the saved number n, and the state after. From 0 to 4, n becomes the maximum,
// and from 1 upwards it also shows the selector. So 5 on a maximum of 2 shows it but keeps 2, and
// -1 leaves both as they were.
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
        // Like RaiseMax, SetMax does not ask for a repaint itself.
        EXPECT_TRUE(selector.Valid());
    }
}

}  // namespace
}  // namespace kopa
