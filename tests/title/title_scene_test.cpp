#include "title/title_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

using Calls = std::vector<std::string>;

const std::string TitleText = "\x83\x8B\x83\x8B\x83\x7C";  // "ルルポ"
const std::string RecordsText = "\x8B\x4C\x98\x5E";        // "記録"
const std::string LevelText = "\x83\x8C\x83\x78\x83\x8B";  // "レベル"
const std::string Background = "fill 0 0 550 550 400000";
const std::string TitleLine = "drawtext 0 0 540 200 1 FFFFFF 400000 1 " + TitleText;

using test::RenderCalls;

TEST(TitleScene, NewSceneHoldsNoProgress) {
    TitleScene scene;
    EXPECT_EQ(scene.ClearedLevels(), 0);
    EXPECT_EQ(scene.StartButton().Caption(), "START");
    EXPECT_EQ(test::Number(scene.StartButton().State()), 0);
    EXPECT_EQ(TitleScene::StartRect.TopLeft().x, 170);
    EXPECT_EQ(TitleScene::StartRect.TopLeft().y, 300);
    EXPECT_FALSE(scene.Selector().Shown());
    EXPECT_EQ(scene.Selector().MaxLevel(), 0);
    EXPECT_EQ(scene.Selector().SelectedLevel(), 0);
    EXPECT_EQ(scene.RecordsButton().Caption(), RecordsText);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 0);
    EXPECT_EQ(scene.RecordsButton().Fill(), 0x00400000u);
    EXPECT_EQ(scene.GetProgress().reserved, 0);
    EXPECT_EQ(scene.GetProgress().clearedLevels, 0);
}

TEST(TitleScene, FirstRenderShowsTitleAndStartOnly) {
    TitleScene scene;
    // The records button is drawn, but in the background's colour.
    const Calls expected = {
        Background,
        TitleLine,
        "fill 170 300 370 350 FFFFFF",
        "textout 250 316 000000 FFFFFF START",
        "fill 480 450 530 480 400000",
        "textout 489 456 400000 400000 " + RecordsText,
    };
    EXPECT_EQ(RenderCalls(scene), expected);
    EXPECT_TRUE(RenderCalls(scene).empty()) << "a valid screen draws nothing";

    // The origin is not used: every place is absolute.
    scene.Invalidate();
    EXPECT_EQ(RenderCalls(scene, 30, 60), expected);
}

TEST(TitleScene, InvalidatedSceneRepaintsEveryControlOverTheBackground) {
    TitleScene scene;
    scene.SetProgress({0, 5});
    RenderCalls(scene);
    scene.Invalidate();
    const Calls calls = RenderCalls(scene);
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls[0], Background);
    EXPECT_EQ(calls[1], TitleLine);
    EXPECT_EQ(calls[2], "fill 170 300 370 350 FFFFFF");
    EXPECT_EQ(calls[4], "fill 195 400 345 430 FFFFFF");
    EXPECT_EQ(calls[9], "textout 238 405 000000 FFFFFF " + LevelText + ":1");
    EXPECT_EQ(calls[10], "fill 480 450 530 480 FFFFFF");

    // Without the scene's own repaint, InvalidateChildren alone redraws the three controls.
    scene.InvalidateChildren();
    const Calls children = RenderCalls(scene);
    EXPECT_EQ(children.size(), 10u);
    EXPECT_EQ(children.at(0), "fill 170 300 370 350 FFFFFF");
}

struct HitCase {
    int x, y, code;
};

// Every control live: levels 1 to 5 unlocked, level 2 selected (so both
// arrows can move), the records button normal.
TitleScene AllLive() {
    TitleScene scene;
    scene.SetProgress({0, 5});
    scene.HitTest(200, 405);  // the raise arrow
    scene.Refresh();
    return scene;
}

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
        TitleScene scene = AllLive();
        EXPECT_EQ(test::Number(scene.HitTest(c.x, c.y)), c.code)
            << "at (" << c.x << ", " << c.y << ")";
        // A hit changes the look of its control only; a miss changes nothing.
        EXPECT_EQ(test::Number(scene.StartButton().State()), c.code >= 50 ? 1 : 0);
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
    EXPECT_EQ(RenderCalls(scene),
              (Calls{"fill 170 300 370 350 0080FF", "textout 250 316 000000 0080FF START"}));
}

TEST(TitleScene, ArrowsAnswerOnlyWhenTheLevelMoves) {
    TitleScene scene;
    scene.SetProgress({0, 1});
    EXPECT_EQ(test::Number(scene.HitTest(320, 405)), 0);  // level 1 cannot go lower
    EXPECT_EQ(test::Number(scene.Selector().LowerArrow()), 0);
    EXPECT_EQ(test::Number(scene.HitTest(200, 405)), 10);
    EXPECT_EQ(scene.Selector().SelectedLevel(), 1);
    EXPECT_EQ(test::Number(scene.HitTest(200, 405)), 0);  // and level 2 is the highest unlocked
    EXPECT_EQ(scene.Selector().SelectedLevel(), 1);
    EXPECT_EQ(test::Number(scene.HitTest(175, 305)), 51);
}

TEST(TitleScene, PressedRecordsButtonDoesNotAnswerAgain) {
    TitleScene scene;
    scene.SetProgress({0, 5});
    EXPECT_EQ(test::Number(scene.HitTest(500, 465)), 14);
    EXPECT_EQ(test::Number(scene.HitTest(500, 465)), 0);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 2);
}

TEST(TitleScene, StartStaysOrangeUntilReset) {
    TitleScene scene;
    RenderCalls(scene);
    scene.HitTest(175, 305);
    EXPECT_EQ(RenderCalls(scene).at(0), "fill 170 300 370 350 0080FF");
    scene.Refresh();  // a refresh touches only the selector
    EXPECT_EQ(test::Number(scene.StartButton().State()), 1);

    scene.Reset();
    scene.Invalidate();  // as the controller does when it shows the screen again
    const Calls calls = RenderCalls(scene);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2], "fill 170 300 370 350 FFFFFF");
}

TEST(TitleScene, ClickedArrowIsLightRedUntilRefresh) {
    TitleScene scene;
    scene.SetProgress({0, 2});
    RenderCalls(scene);

    EXPECT_EQ(test::Number(scene.HitTest(210, 415)), 10);
    // Only the selector repaints: the new level, the raise arrow light red,
    // the lower arrow still disabled until the refresh.
    Calls calls = RenderCalls(scene);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "fill 195 400 345 430 FFFFFF");
    EXPECT_EQ(calls[1], "fill 198 403 222 427 8080FF");
    EXPECT_EQ(calls[2], "fill 318 403 342 427 404040");
    EXPECT_EQ(calls[5], "textout 238 405 000000 FFFFFF " + LevelText + ":2");

    scene.Refresh();
    calls = RenderCalls(scene);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1], "fill 198 403 222 427 C0C0C0");
    EXPECT_EQ(calls[2], "fill 318 403 342 427 C0C0C0");

    EXPECT_EQ(test::Number(scene.HitTest(330, 415)), 11);
    calls = RenderCalls(scene);
    EXPECT_EQ(calls.at(1), "fill 198 403 222 427 C0C0C0");
    EXPECT_EQ(calls.at(2), "fill 318 403 342 427 8080FF");
    EXPECT_EQ(calls.at(5), "textout 238 405 000000 FFFFFF " + LevelText + ":1");
    // Reset repaints the START button and gives the arrows their resting looks.
    scene.Reset();
    calls = RenderCalls(scene);
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0], "fill 170 300 370 350 FFFFFF");
    EXPECT_EQ(calls[3], "fill 198 403 222 427 C0C0C0");
    EXPECT_EQ(calls[4], "fill 318 403 342 427 404040");
}

TEST(TitleScene, RecordsButtonPressedThenNormalAfterReset) {
    TitleScene scene;
    scene.SetProgress({0, 4});
    scene.LevelCleared(4);
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 1);
    scene.Reset();
    scene.Invalidate();
    EXPECT_EQ(RenderCalls(scene).back(), "textout 489 456 400000 FFFFFF " + RecordsText);

    EXPECT_EQ(test::Number(scene.HitTest(500, 465)), 14);
    EXPECT_EQ(RenderCalls(scene), (Calls{"fill 480 450 530 480 0080FF",
                                         "textout 489 456 400000 0080FF " + RecordsText}));
    scene.Reset();
    EXPECT_EQ(test::Number(scene.RecordsButton().State()), 1);
    EXPECT_EQ(scene.RecordsButton().Fill(), 0x00FFFFFFu);
}

TEST(TitleScene, ResetLeavesAHiddenOrNormalRecordsButtonAlone) {
    for (int state : {0, 1}) {
        TitleScene scene;
        if (state == 1) scene.LevelCleared(4);  // the records button turns normal
        test::RecordingSurface surface;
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
    EXPECT_EQ(test::Number(scene.HitTest(175, 305)), 52);
    scene.Reset();
    EXPECT_EQ(scene.Selector().SelectedLevel(), 2);
    EXPECT_EQ(test::Number(scene.HitTest(175, 305)), 52);
}

struct ProgressCase {
    int n;
    int shown, maxLevel, raiseArrow, recordsState;
};

TEST(TitleScene, SetProgressUnlocksLevelsAndTheRecords) {
    const ProgressCase cases[] = {
        {0, 0, 0, 0, 0}, {1, 1, 1, 1, 0}, {4, 1, 4, 1, 0}, {5, 1, 4, 1, 1}, {9, 1, 4, 1, 1},
    };
    for (const ProgressCase& c : cases) {
        TitleScene scene;
        scene.SetProgress({123, c.n});  // the reserved field is not looked at
        EXPECT_EQ(scene.ClearedLevels(), c.n);
        EXPECT_EQ(scene.GetProgress().clearedLevels, c.n);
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
        EXPECT_EQ(raised, c.maxLevel) << "n " << c.n;
        EXPECT_EQ(test::Number(scene.HitTest(500, 465)), c.recordsState == 1 ? 14 : 0)
            << "n " << c.n;
    }
}

TEST(TitleScene, SetProgressDrawsTheSelectorWithItsRestingLooks) {
    TitleScene scene;
    scene.SetProgress({0, 1});
    const Calls calls = RenderCalls(scene);
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls[4], "fill 195 400 345 430 FFFFFF");
    EXPECT_EQ(calls[5], "fill 198 403 222 427 C0C0C0");
    EXPECT_EQ(calls[6], "fill 318 403 342 427 404040");
    EXPECT_EQ(calls[9], "textout 238 405 000000 FFFFFF " + LevelText + ":1");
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
    EXPECT_EQ(scene.RecordsButton().Fill(), 0x00FFFFFFu);
    EXPECT_EQ(scene.GetProgress().clearedLevels, 5);
}

TEST(TitleScene, ClearingALowerLevelChangesNothing) {
    TitleScene scene;
    scene.SetProgress({0, 3});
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
