#include "title/title_scene.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"

namespace kopa {
namespace {

using Calls = std::vector<std::string>;

// How the title looks is held by the recorded states (tests/pixels); these
// logs of drawing calls hold what is drawn again, and when.
using test::DrawCalls;
using test::RenderCalls;

Calls StartCalls(const TitleScene& scene) {
    return DrawCalls(scene.StartButton(), TitleScene::StartRect.TopLeft());
}
Calls SelectorCalls(const TitleScene& scene) {
    return DrawCalls(scene.Selector(), TitleScene::SelectorPosition);
}
Calls RecordsCalls(const TitleScene& scene) {
    return DrawCalls(scene.RecordsButton(), TitleScene::RecordsRect.TopLeft());
}
Calls Joined(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(TitleScene, NewSceneHoldsNoProgress) {
    TitleScene scene;
    EXPECT_EQ(scene.ClearedLevels(), 0);
    EXPECT_EQ(test::Number(scene.StartButton().State()), 0);
    EXPECT_FALSE(scene.Selector().Shown());
    EXPECT_EQ(scene.Selector().MaxLevel(), 0);
    EXPECT_EQ(scene.Selector().SelectedLevel(), 0);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 0);
    EXPECT_EQ(scene.GetProgress().reserved, 0);
    EXPECT_EQ(scene.GetProgress().clearedLevels, 0);
}

TEST(TitleScene, FirstRenderDrawsOnceWhereverItsOrigin) {
    TitleScene scene;
    const Calls first = RenderCalls(scene);
    // The hidden records button is drawn too, in the background's colour.
    EXPECT_EQ(first.size(), 2 + StartCalls(scene).size() + RecordsCalls(scene).size());
    EXPECT_TRUE(RenderCalls(scene).empty()) << "a valid screen draws nothing";

    // The origin is not used: every place is absolute.
    scene.Invalidate();
    EXPECT_EQ(RenderCalls(scene, 30, 60), first);
}

TEST(TitleScene, InvalidatedSceneRepaintsEveryControlOverTheBackground) {
    TitleScene scene;
    scene.SetProgress({0, 5});
    const Calls first = RenderCalls(scene);
    scene.Invalidate();
    const Calls calls = RenderCalls(scene);
    EXPECT_EQ(calls, first);
    // The background and the title's text first, then the three controls.
    const Calls controls = Joined({StartCalls(scene), SelectorCalls(scene), RecordsCalls(scene)});
    ASSERT_EQ(calls.size(), 2 + controls.size());
    EXPECT_EQ(calls[0].rfind("fill 0 0 550 550 ", 0), 0u) << calls[0];
    EXPECT_EQ(Calls(calls.begin() + 2, calls.end()), controls);

    // Without the scene's own repaint, InvalidateChildren alone redraws the three controls.
    scene.InvalidateChildren();
    EXPECT_EQ(RenderCalls(scene), controls);
}

// A point and the code HitTest must give there: 0 for a miss, 10 and 11 for the raise and lower
// arrows, 14 for the records button, and 50 plus the selected level for START.
struct HitCase {
    int x, y, code;
};

// Every control live: levels 1 to 5 unlocked, level 2 selected (so both
// arrows can move), the records button normal.
TitleScene AllLive() {
    TitleScene scene;
    scene.SetProgress({0, 5});
    scene.HitTest(200, 405);  // the raise arrow
    // The click leaves the raise arrow in its clicked look and the lower one disabled. Refresh
    // brings both to state 1, which the edge test takes as its starting point.
    scene.Refresh();
    return scene;
}

// A point on the edge itself is a miss: START spans 170 to 370 across, so 171 and 369 hit while
// 170 and 370 do not. It answers 51 here because AllLive selects level 1.
TEST(TitleScene, HitTestsAreStrictOnEveryEdge) {
    const HitCase cases[] = {
        // START, (170, 300)-(370, 350)
        {171, 301, 51},
        {369, 349, 51},
        {171, 349, 51},
        {369, 301, 51},
        {170, 325, 0},
        {370, 325, 0},
        {270, 300, 0},
        {270, 350, 0},
        // raise arrow, (198, 403)-(222, 427)
        {199, 404, 10},
        {221, 426, 10},
        {198, 415, 0},
        {222, 415, 0},
        {210, 403, 0},
        {210, 427, 0},
        // lower arrow, (318, 403)-(342, 427)
        {319, 404, 11},
        {341, 426, 11},
        {318, 415, 0},
        {342, 415, 0},
        {330, 403, 0},
        {330, 427, 0},
        // records button, (480, 450)-(530, 480)
        {481, 451, 14},
        {529, 479, 14},
        {480, 465, 0},
        {530, 465, 0},
        {505, 450, 0},
        {505, 480, 0},
        // the selector's text and strip between the arrows, the title, the corners
        {270, 415, 0},
        {196, 401, 0},
        {270, 100, 0},
        {0, 0, 0},
        {549, 549, 0},
    };
    for (const HitCase& c : cases) {
        // Built anew for each case, since a hit changes the scene and would spoil the next one.
        TitleScene scene = AllLive();
        EXPECT_EQ(test::Number(scene.HitTest(c.x, c.y)), c.code)
            << "at (" << c.x << ", " << c.y << ")";
        // A hit changes the look of its control only; a miss changes nothing.
        EXPECT_EQ(test::Number(scene.StartButton().State()), c.code >= 50 ? 1 : 0);
        // AllLive starts at level 1, so the raise arrow leads to 2, the lower arrow to 0, and any
        // other point leaves it at 1.
        EXPECT_EQ(scene.Selector().SelectedLevel(), c.code == 10 ? 2 : c.code == 11 ? 0 : 1);
        EXPECT_EQ(test::Number(scene.Selector().RaiseArrow()), c.code == 10 ? 2 : 1);
        EXPECT_EQ(test::Number(scene.Selector().LowerArrow()), c.code == 11 ? 2 : 1);
        EXPECT_EQ(test::Number(scene.RecordsButton().State()), c.code == 14 ? 2 : 1);
    }
}

TEST(TitleScene, AtFirstStartOnlyStartAnswers) {
    TitleScene scene;
    RenderCalls(scene);
    EXPECT_EQ(test::Number(scene.HitTest(200, 405)), 0);  // the selector is not shown
    EXPECT_EQ(test::Number(scene.HitTest(320, 405)), 0);
    EXPECT_EQ(test::Number(scene.HitTest(500, 465)), 0);  // the records button is hidden
    EXPECT_EQ(scene.Selector().SelectedLevel(), 0);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 0);
    EXPECT_TRUE(RenderCalls(scene).empty()) << "the misses repaint nothing";

    EXPECT_EQ(test::Number(scene.HitTest(175, 305)), 50);
    EXPECT_EQ(test::Number(scene.StartButton().State()), 1);
    EXPECT_EQ(RenderCalls(scene), StartCalls(scene)) << "START alone is drawn again, pressed";
}

// One cleared level makes 0 and 1 selectable. A click that cannot move the level returns 0, just
// as a miss does, and leaves the arrow's look alone.
TEST(TitleScene, ArrowsAnswerOnlyWhenTheLevelMoves) {
    TitleScene scene;
    scene.SetProgress({0, 1});
    EXPECT_EQ(test::Number(scene.HitTest(320, 405)), 0);  // level 1 cannot go lower
    EXPECT_EQ(test::Number(scene.Selector().LowerArrow()), 0);
    EXPECT_EQ(test::Number(scene.HitTest(200, 405)), 10);
    EXPECT_EQ(scene.Selector().SelectedLevel(), 1);
    EXPECT_EQ(test::Number(scene.HitTest(200, 405)), 0);  // and level 2 is the highest unlocked
    EXPECT_EQ(scene.Selector().SelectedLevel(), 1);
    // START carries the choice in its code: 50 + 1.
    EXPECT_EQ(test::Number(scene.HitTest(175, 305)), 51);
}

// The first click puts the button in state 2, and only state 1 answers.
TEST(TitleScene, PressedRecordsButtonDoesNotAnswerAgain) {
    TitleScene scene;
    scene.SetProgress({0, 5});
    EXPECT_EQ(test::Number(scene.HitTest(500, 465)), 14);
    EXPECT_EQ(test::Number(scene.HitTest(500, 465)), 0);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 2);
}

TEST(TitleScene, StartStaysPressedUntilReset) {
    TitleScene scene;
    const Calls first = RenderCalls(scene);
    scene.HitTest(175, 305);
    EXPECT_EQ(RenderCalls(scene), StartCalls(scene));
    scene.Refresh();  // a refresh touches only the selector
    EXPECT_EQ(test::Number(scene.StartButton().State()), 1);
    EXPECT_TRUE(RenderCalls(scene).empty());

    scene.Reset();
    EXPECT_EQ(test::Number(scene.StartButton().State()), 0);
    scene.Invalidate();  // as the controller does when it shows the screen again
    EXPECT_EQ(RenderCalls(scene), first) << "the screen of before the press";
}

TEST(TitleScene, ClickedArrowStaysPressedUntilRefresh) {
    TitleScene scene;
    scene.SetProgress({0, 2});
    RenderCalls(scene);
    const auto arrows = [&scene] {
        return std::pair(test::Number(scene.Selector().RaiseArrow()),
                         test::Number(scene.Selector().LowerArrow()));
    };

    EXPECT_EQ(test::Number(scene.HitTest(210, 415)), 10);
    // Only the selector repaints: the new level, the raise arrow pressed,
    // the lower arrow still disabled until the refresh.
    EXPECT_EQ(scene.Selector().SelectedLevel(), 1);
    EXPECT_EQ(arrows(), std::pair(2, 0));
    EXPECT_EQ(RenderCalls(scene), SelectorCalls(scene));

    scene.Refresh();
    EXPECT_EQ(arrows(), std::pair(1, 1));
    EXPECT_EQ(RenderCalls(scene), SelectorCalls(scene));

    EXPECT_EQ(test::Number(scene.HitTest(330, 415)), 11);
    EXPECT_EQ(scene.Selector().SelectedLevel(), 0);
    EXPECT_EQ(arrows(), std::pair(1, 2));
    EXPECT_EQ(RenderCalls(scene), SelectorCalls(scene));
    // Reset repaints the START button and gives the arrows their resting looks.
    scene.Reset();
    EXPECT_EQ(arrows(), std::pair(1, 0));
    EXPECT_EQ(RenderCalls(scene), Joined({StartCalls(scene), SelectorCalls(scene)}));
}

TEST(TitleScene, RecordsButtonPressedThenNormalAfterReset) {
    TitleScene scene;
    scene.SetProgress({0, 4});
    scene.LevelCleared(4);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 1);
    scene.Reset();
    scene.Invalidate();
    RenderCalls(scene);

    EXPECT_EQ(test::Number(scene.HitTest(500, 465)), 14);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 2);
    EXPECT_EQ(RenderCalls(scene), RecordsCalls(scene)) << "the button alone, pressed";
    scene.Reset();
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 1);
    EXPECT_EQ(RenderCalls(scene),
              Joined({StartCalls(scene), SelectorCalls(scene), RecordsCalls(scene)}))
        << "every control again, the records button at rest";
}

// Reset has work to do on the records button only when it is pressed, in state 2. In states 0 and
// 1 it must not even invalidate it.
TEST(TitleScene, ResetLeavesAHiddenOrNormalRecordsButtonAlone) {
    for (int state : {0, 1}) {
        TitleScene scene;
        if (state == 1) scene.LevelCleared(4);  // the records button turns normal
        test::RecordingSurface surface;
        // Makes the button valid first; without this the check of Valid at the end would say
        // nothing about Reset.
        scene.Render(surface, 0, 0);
        scene.Reset();
        EXPECT_EQ(test::Number(scene.RecordsButton().State()), state);
        EXPECT_TRUE(scene.RecordsButton().Valid());
    }
}

TEST(TitleScene, SelectedLevelSurvivesAGame) {
    TitleScene scene;
    scene.SetProgress({0, 3});
    scene.HitTest(200, 405);
    scene.Refresh();
    scene.HitTest(200, 405);
    // Two raises went from level 0 to 2, so START answers 50 + 2. Reset then restores the looks
    // but not the selection, and a second start gives the same code.
    EXPECT_EQ(test::Number(scene.HitTest(175, 305)), 52);
    scene.Reset();
    EXPECT_EQ(scene.Selector().SelectedLevel(), 2);
    EXPECT_EQ(test::Number(scene.HitTest(175, 305)), 52);
}

// `n` is the number of cleared levels, the other fields what must follow from it.
struct ProgressCase {
    int n;
    int shown, maxLevel, raiseArrow, recordsState;
};

TEST(TitleScene, SetProgressUnlocksLevelsAndTheRecords) {
    // One cleared level is enough to show the selector. The highest level follows the count but
    // stops at 4, and the records open at 5: a count of 9 gives the same controls as 5.
    const ProgressCase cases[] = {
        {0, 0, 0, 0, 0}, {1, 1, 1, 1, 0}, {4, 1, 4, 1, 0}, {5, 1, 4, 1, 1}, {9, 1, 4, 1, 1},
    };
    for (const ProgressCase& c : cases) {
        TitleScene scene;
        scene.SetProgress({123, c.n});  // the reserved field is not looked at
        EXPECT_EQ(scene.ClearedLevels(), c.n);
        EXPECT_EQ(scene.GetProgress().clearedLevels, c.n);
        // The 123 passed in is not kept: the scene hands back 0.
        EXPECT_EQ(scene.GetProgress().reserved, 0);
        EXPECT_EQ(scene.Selector().Shown(), c.shown) << "n " << c.n;
        EXPECT_EQ(scene.Selector().MaxLevel(), c.maxLevel) << "n " << c.n;
        EXPECT_EQ(scene.Selector().SelectedLevel(), 0);
        EXPECT_EQ(test::Number(scene.Selector().RaiseArrow()), c.raiseArrow) << "n " << c.n;
        EXPECT_EQ(test::Number(scene.Selector().LowerArrow()), 0);
        EXPECT_EQ(test::Number(scene.RecordsButton().State()), c.recordsState) << "n " << c.n;

        // A level can be chosen up to the highest unlocked one, and no further.
        int raised = 0;
        while (test::Number(scene.HitTest(200, 405)) == 10) ++raised;
        // The loop clicks without a refresh in between, so an arrow in its clicked look must still
        // answer. It ends at the first 0, after 4 raises for a count of 4, 5 or 9 and at once for
        // 0.
        EXPECT_EQ(raised, c.maxLevel) << "n " << c.n;
        EXPECT_EQ(test::Number(scene.HitTest(500, 465)), c.recordsState == 1 ? 14 : 0)
            << "n " << c.n;
    }
}

TEST(TitleScene, ClearingTheHighestLevelUnlocksTheNext) {
    TitleScene scene;
    RenderCalls(scene);
    for (int level = 0; level < 4; ++level) {
        scene.LevelCleared(level);
        EXPECT_EQ(scene.ClearedLevels(), level + 1);
        EXPECT_EQ(scene.Selector().MaxLevel(), level + 1);
        EXPECT_TRUE(scene.Selector().Shown());
        EXPECT_EQ(scene.Selector().SelectedLevel(), 0);
        EXPECT_EQ(test::Number(scene.RecordsButton().State()), 0);
        // Nothing repaints until the screen is shown again.
        EXPECT_TRUE(scene.Valid());
        EXPECT_TRUE(scene.Selector().Valid());
    }
    scene.LevelCleared(4);
    EXPECT_EQ(scene.ClearedLevels(), 5);
    EXPECT_EQ(scene.Selector().MaxLevel(), 4);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 1);
    EXPECT_EQ(scene.GetProgress().clearedLevels, 5);
}

TEST(TitleScene, ClearingALowerLevelChangesNothing) {
    TitleScene scene;
    scene.SetProgress({0, 3});
    // Clearing level 1 accounts for a count of 2, which is below the 3 already held, so the count
    // must not drop.
    scene.LevelCleared(1);
    EXPECT_EQ(scene.ClearedLevels(), 3);
    EXPECT_EQ(scene.Selector().MaxLevel(), 3);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 0);

    // A count above 5 from the file stays as it is when the last level is cleared again.
    TitleScene veteran;
    veteran.SetProgress({0, 9});
    veteran.LevelCleared(4);
    EXPECT_EQ(veteran.ClearedLevels(), 9);
    EXPECT_EQ(veteran.Selector().MaxLevel(), 4);
}

}  // namespace
}  // namespace kopa
