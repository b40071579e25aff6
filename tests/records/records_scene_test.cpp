/*
 * Checks RecordsScene through its state and through the log of drawing calls it makes on a
 * recording surface. A scene draws only while it or its button is invalid, so most tests render
 * once to make everything valid, act, and render again to see exactly what the action caused to be
 * redrawn. Expected logs are put together from Row for the text lines and BackCalls for the
 * button. Scores enter through CopyBestFrom, which takes them as they are, or UpdateBest, which
 * keeps the better one.
 */
#include "records/records_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "support/best_scores.h"
#include "support/numbers.h"
#include "support/recording_surface.h"

namespace kopa {
namespace {

using Calls = std::vector<std::string>;

const std::string LevelText = "\x83\x8C\x83\x78\x83\x8B";  // "レベル"

// How the screen looks is held by the recorded states (tests/pixels); these
// logs of drawing calls hold what is drawn again, in which order and when.
using test::RenderCalls;

// The calls the button makes in its present state, so after a press this is the log of the pressed
// button and after Show that of the button at rest.
Calls BackCalls(const RecordsScene& scene) {
    return test::DrawCalls(scene.BackButton(), RecordsScene::BackRect.TopLeft());
}

// Builds the log line of one text in a row's box, given by its left, top, right and bottom edges.
// Row 2 has top 195 + 60 = 255 and so begins "drawtext 200 255 330 285".
std::string Row(int i, TextAlign align, const std::string& text) {
    const int top = 195 + 30 * i;
    return "drawtext 200 " + std::to_string(top) + " 330 " + std::to_string(top + 30) + " " +
           std::to_string(static_cast<int>(align)) + " FFFFFF 400000 0 " + text;
}

TEST(RecordsScene, NewSceneHasNoScoresAndAShownBackButton) {
    RecordsScene scene;
    EXPECT_EQ(test::BestOf(scene), EachLevel(-1));
    EXPECT_EQ(test::Number(scene.BackButton().State()), 1);
    EXPECT_FALSE(scene.Valid());
}

TEST(RecordsScene, FirstRenderDrawsOnceWhereverItsOrigin) {
    RecordsScene scene;
    const Calls first = RenderCalls(scene);
    // The background, the heading and the outline's four lines, a label a
    // row, then the button.
    const Calls button = BackCalls(scene);
    // 1 background + 1 heading + 4 lines = 6, then 5 labels. No score adds a call, because a new
    // scene holds -1 everywhere.
    ASSERT_EQ(first.size(), 6 + 5 + button.size());
    EXPECT_EQ(Calls(first.end() - static_cast<long>(button.size()), first.end()), button);
    EXPECT_TRUE(RenderCalls(scene).empty()) << "a valid screen draws nothing";
    // The origin is not used: every place is absolute.
    scene.Invalidate();
    // Equal to the whole first log, button included: Invalidate reaches the button as well as the
    // scene itself.
    EXPECT_EQ(RenderCalls(scene, 40, 70), first);
}

TEST(RecordsScene, ScoresShowRightAlignedOnlyWhenZeroOrMore) {
    RecordsScene scene;
    scene.CopyBestFrom(ByLevel({-7, 0, 57, -1, 100}));
    const Calls calls = RenderCalls(scene);
    // nullptr stands for no score call at all. Row 1 expects "0", so zero counts as a score.
    const PerLevel<const char*> shown = ByLevel<const char*>({nullptr, "0", "57", nullptr, "100"});
    for (int i = 0; i < LevelCount; ++i) {
        const std::string label = Row(i, TextAlign::Left, LevelText + " " + std::to_string(i + 1));
        const auto at = std::find(calls.begin(), calls.end(), label);
        ASSERT_NE(at, calls.end()) << "row " << i;
        // With empty text the line ends where the score would begin, so it matches a right-aligned
        // text in this row whatever its digits. rfind with position 0 tests only the start of the
        // call.
        const std::string rightPrefix = Row(i, TextAlign::Right, "");
        int scores = 0;
        for (const std::string& call : calls)
            if (call.rfind(rightPrefix, 0) == 0) ++scores;
        if (shown[i] == nullptr) {
            EXPECT_EQ(scores, 0) << "row " << i;
        } else {
            EXPECT_EQ(scores, 1) << "row " << i;
            // Guards the dereference below in case the label is the last call in the log.
            ASSERT_NE(at + 1, calls.end());
            EXPECT_EQ(*(at + 1), Row(i, TextAlign::Right, shown[i])) << "after its label";
        }
    }
}

TEST(RecordsScene, UpdateBestKeepsOnlyAStrictlyBetterScoreOfAKnownLevel) {
    struct Case {
        int stored;  // in level 0, 2 and 4; -1 elsewhere
        int level;
        int score;
        int after;  // the entry of `level` afterwards; unused when out of range
        const char* name;
    };
    // The new score is compared with the stored one and not with zero: -6 replaces -7, while -5
    // loses to the -1 of an empty entry. Levels outside 0 to 4 must leave every entry alone,
    // including at both ends of int.
    const Case cases[] = {
        {-1, 2, 0, 0, "0 on an empty entry is a score"},
        {-1, 2, -1, -1, "-1 on an empty entry stores nothing"},
        {-1, 2, -5, -1, "-5 on an empty entry stores nothing"},
        {50, 0, 50, 50, "a tie keeps the stored score"},
        {49, 0, 50, 50, "one more replaces it"},
        {50, 0, 49, 50, "a lower score changes nothing"},
        {-7, 4, -6, -6, "anything above a loaded -7 replaces it"},
        {-7, 4, -7, -7, "a tie with a loaded -7 changes nothing"},
        {30, 4, INT_MAX, INT_MAX, "no upper bound"},
        {30, 5, 100, 30, "level 5 does not exist"},
        {30, -1, 100, 30, "level -1 does not exist"},
        {30, INT_MIN, 100, 30, "far below the levels"},
        {30, INT_MAX, 100, 30, "far above the levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsScene scene;
        const PerLevel<int> stored = ByLevel({c.stored, -1, c.stored, -1, c.stored});
        scene.CopyBestFrom(stored);
        scene.UpdateBest(c.level, c.score);
        PerLevel<int> expected = stored;
        // Without the range check an invalid level would index outside the array; for such levels
        // the expected scores stay equal to the stored ones.
        if (c.level >= 0 && c.level < LevelCount) expected[c.level] = c.after;
        EXPECT_EQ(test::BestOf(scene), expected);
    }
}

TEST(RecordsScene, CopyBestFromTakesAnyValuesAndCopyBestToGivesThemBack) {
    RecordsScene scene;
    const PerLevel<int> in = ByLevel({INT_MIN, -7, 0, 99, INT_MAX});
    scene.CopyBestFrom(in);
    // Filled with 1, which `in` does not contain, so an entry that CopyBestTo skipped would show.
    PerLevel<int> out = EachLevel(1);
    scene.CopyBestTo(out);
    EXPECT_EQ(out, in) << "as they were, level 0 first";
    for (int level = 0; level < LevelCount; ++level) EXPECT_EQ(scene.Best(level), in[level]);
}

TEST(RecordsScene, HitTestPressesTheBackButtonOnlyStrictlyInsideIt) {
    struct Case {
        int x, y;
        int code;
    };
    // The edges themselves miss and the next pixel inward hits: x from 481 to 529 and y from 451
    // to 479. 480 and 530 fail on x, 450 and 480 on y.
    const Case cases[] = {
        {480, 460, 0},  {530, 460, 0},  {500, 450, 0},  {500, 480, 0},  {479, 465, 0},
        {531, 465, 0},  {0, 0, 0},      {270, 270, 0},  {481, 451, 15}, {529, 479, 15},
        {481, 479, 15}, {529, 451, 15}, {505, 465, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // A new scene for each point, because a press stays in the button's state and would spoil
        // the next case.
        RecordsScene scene;
        // Makes the button valid first, so that a redraw seen afterwards can only come from the
        // hit.
        RenderCalls(scene);
        ASSERT_TRUE(scene.BackButton().Valid());
        EXPECT_EQ(test::Number(scene.HitTest(c.x, c.y)), c.code);
        if (c.code == 0) {
            EXPECT_EQ(test::Number(scene.BackButton().State()), 1);
            EXPECT_TRUE(scene.BackButton().Valid());
            EXPECT_TRUE(RenderCalls(scene).empty());
        } else {
            EXPECT_EQ(test::Number(scene.BackButton().State()), 2);
            EXPECT_EQ(RenderCalls(scene), BackCalls(scene)) << "only the button, pressed";
        }
    }
}

TEST(RecordsScene, ShowMakesThePressedButtonNormalAgain) {
    RecordsScene scene;
    RenderCalls(scene);
    ASSERT_EQ(test::Number(scene.HitTest(500, 465)), 15);
    // Draws the pressed button so that it is valid again. The redraw checked below is then due to
    // Show and not left over from the press.
    RenderCalls(scene);
    scene.Show();
    EXPECT_EQ(test::Number(scene.BackButton().State()), 1);
    EXPECT_EQ(RenderCalls(scene), BackCalls(scene)) << "only the button, at rest";
}

TEST(RecordsScene, InvalidateChildrenRedrawsTheButtonAlone) {
    RecordsScene scene;
    RenderCalls(scene);
    // Unlike Invalidate, this leaves the scene valid: background, heading, outline and rows are
    // not drawn a second time.
    scene.InvalidateChildren();
    EXPECT_EQ(RenderCalls(scene), BackCalls(scene));
}

}  // namespace
}  // namespace kopa
