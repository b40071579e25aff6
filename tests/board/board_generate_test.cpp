/*
 * Checks how a board's track is made from random draws. ScriptedRandom hands out chosen draws and
 * then its fallback value, and counts them, so each expected layout can be worked out by hand. The
 * tests go from the number of draws, through the path and event sets they choose, to the squares
 * and the links between them. The last two call Generate on a board already used, to show what it
 * resets and what it leaves alone. Squares are looked up by cell, while the path gives the order
 * in which the cells are walked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/track_event_print.h"
#include "support/scripted_random.h"
#include "support/test_access.h"

namespace kopa {
namespace {

using test::ScriptedRandom;

// Takes just the first `count` entries; anything behind them in the array is not part of the
// layout and would spoil the comparison.
std::vector<TrackEvent> EventsOf(const Layout& layout) {
    return {layout.events.events.begin(), layout.events.events.begin() + layout.events.count};
}

std::vector<TrackEvent> SetsJoined(const std::vector<int>& sets) {
    std::vector<TrackEvent> events;
    for (int set : sets) events.insert(events.end(), EventSets[set].begin(), EventSets[set].end());
    return events;
}

TEST(BoardGenerate, EachLevelTakesItsNumberOfDrawsWhicheverWayTheCoinsFall) {
    // One draw for each slot and one for each coin: level 0 has three slots and no coin, levels 1
    // and 2 one coin and three slots, level 3 two coins and four slots, level 4 two coins and five
    // slots.
    const PerLevel<int> draws = ByLevel({3, 4, 4, 6, 7});
    for (int level = 0; level < LevelCount; ++level) {
        // 0 and 1 turn the coins both ways; 32767 is a large draw that must not change the count
        // either.
        for (int value : {0, 1, 32767}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " draws " << value);
            ScriptedRandom random;
            random.fallback = value;
            Board board(random);
            board.Generate(level);
            EXPECT_EQ(random.Draws(), draws[level]);
        }
    }
}

TEST(BoardGenerate, ChooseLayoutTakesPathAndSetsFromTheDrawsInOrder) {
    struct Case {
        int level;
        std::vector<int> draws;
        int path;
        std::vector<int> sets;  // slot 1 upward
    };
    // Draws stand in the order they are taken, sets in the order of the slots. In the first
    // level-1 case the 3 goes to slot 2 (set 17), the 4 to slot 1 (set 13) and the 2 to slot 3
    // (set 20). In the second level-0 case 5, 7 and 32767 leave 2, 1 and 1 when divided by three,
    // which added to the first sets 0, 3 and 6 gives 2, 4 and 7.
    const std::vector<Case> cases = {
        {0, {0, 0, 0}, 0, {0, 3, 6}},
        {0, {5, 7, 32767}, 0, {2, 4, 7}},
        // Level 1: coin with slot 2, then slot 1, then slot 3.
        {1, {0, 3, 4, 2}, 1, {13, 17, 20}},
        {1, {1, 7, 1, 9}, 2, {10, 26, 22}},
        // Level 2: coin with slot 1, then slots 2 and 3.
        {2, {0, 4, 0, 1}, 3, {31, 37, 43}},
        {2, {1, 0, 9, 3}, 4, {32, 41, 45}},
        // Level 3: each coin with two slots.
        {3, {0, 1, 2, 0, 3, 4}, 5, {48, 54, 60, 66}},
        {3, {0, 0, 0, 1, 0, 0}, 6, {47, 52, 77, 82}},
        {3, {1, 0, 0, 0, 0, 0}, 7, {67, 72, 57, 62}},
        {3, {1, 4, 4, 1, 4, 4}, 8, {71, 76, 81, 86}},
        // Level 4: coin with slot 1, coin with slots 3 and 5, then slots 2 and 4.
        {4, {0, 1, 0, 2, 3, 4, 0}, 9, {88, 101, 105, 113, 126}},
        {4, {0, 0, 1, 0, 0, 0, 0}, 10, {87, 97, 108, 113, 128}},
        {4, {1, 0, 0, 0, 0, 0, 0}, 11, {92, 97, 103, 113, 123}},
        {4, {1, 4, 1, 0, 1, 2, 3}, 12, {96, 99, 108, 116, 129}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " path " << c.path);
        ScriptedRandom random(c.draws);
        random.fallback = 1000;  // shows as a wrong set number if ever drawn
        Board board(random);
        const Layout layout = board.ChooseLayout(c.level);
        // Equal counts also mean that the script was used up and the fallback never drawn.
        EXPECT_EQ(random.Draws(), static_cast<int>(c.draws.size()));
        EXPECT_EQ(layout.path, c.path);
        EXPECT_EQ(EventsOf(layout), SetsJoined(c.sets));
    }
}

TEST(BoardGenerate, LevelZeroWithSetsZeroThreeAndSixMakesTheseSquares) {
    ScriptedRandom random{0, 0, 0};
    Board board(random);
    board.Generate(0);
    struct Want {
        SquareKind kind;
        int amount;  // -1: not looked at
    };
    // Indexed by cell, row times five plus column, not by position on the path: the last row is
    // walked leftward, so the hole in cell 25 comes after the goal in cell 26.
    std::vector<Want> want(30, Want{SquareKind::Blank, -1});
    want[0] = {SquareKind::Start, -1};
    want[3] = {SquareKind::Back, 2};
    want[5] = {SquareKind::Rest, 1};
    want[9] = {SquareKind::Advance, 3};
    want[12] = {SquareKind::KnockOut, -1};
    want[14] = {SquareKind::Advance, 3};
    want[16] = {SquareKind::KnockOut, -1};
    want[18] = {SquareKind::Back, 1};
    want[20] = {SquareKind::Rest, 1};
    want[24] = {SquareKind::Back, 2};
    want[25] = {SquareKind::Void, -1};
    want[26] = {SquareKind::Goal, -1};
    want[28] = {SquareKind::KnockOut, -1};
    for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(board.SquareAt(k).Kind(), want[k].kind);
        EXPECT_EQ(board.SquareAt(k).Style(), want[k].kind);
        if (want[k].amount >= 0) {
            EXPECT_EQ(board.SquareAt(k).Amount(), want[k].amount);
        }
    }
    // The square beyond the goal was made blank first: an empty black hole.
    EXPECT_EQ(board.SquareAt(25).Line1(), "");
    EXPECT_EQ(board.SquareAt(25).Points(), 0);
}

// Walks the track from the start and checks links, ends and stubs against
// the stored path.
void ExpectTrackFollows(const Board& board, int path) {
    const int n = 5 * board.Rows();
    const auto cells = TrackPaths[path].first(n);
    const Square* s = &board.SquareAt(0);
    ASSERT_EQ(s->Prev(), nullptr);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "position " << i << " cell " << cells[i]);
        // Must stay an ASSERT: if the links end too early, `s` is null here, and this stops the
        // walk before the lines below read through it. It leaves only this helper; the caller goes
        // on with its next case.
        ASSERT_EQ(s, &board.SquareAt(cells[i]));
        const int cell = cells[i];
        // Five cells a row, 70 pixels apart: cell 7 is column 2 of row 1, so its square is at 170,
        // 100.
        EXPECT_EQ(s->X(), 30 + 70 * (cell % 5));
        EXPECT_EQ(s->Y(), 30 + 70 * (cell / 5));
        EXPECT_EQ(s->Prev(), i == 0 ? nullptr : &board.SquareAt(cells[i - 1]));
        // A stub toward each linked neighbour, none elsewhere; none at all
        // beyond the goal.
        bool stubs[4] = {false, false, false, false};
        // Turns the difference between two adjacent cell numbers into a side: from cell 4 to cell
        // 9 it is 5, so Down. The one difference left for the last branch is -5.
        auto toward = [&](int other) {
            const int d = other - cell;
            stubs[d == 1    ? Square::Right
                  : d == -1 ? Square::Left
                  : d == 5  ? Square::Down
                            : Square::Up] = true;
        };
        // The start gets one stub, toward the next square. The goal still gets one toward the
        // hole, but the hole gets none back, although its Prev link is set.
        if (i < n - 1) {
            toward(cells[i + 1]);
            if (i > 0) toward(cells[i - 1]);
        }
        for (int side = 0; side < 4; ++side) EXPECT_EQ(s->Connector(side), stubs[side]);
        if (i == 0) {
            EXPECT_EQ(s->Kind(), SquareKind::Start);
        } else if (i == n - 2) {
            EXPECT_EQ(s->Kind(), SquareKind::Goal);
        } else if (i == n - 1) {
            EXPECT_EQ(s->Kind(), SquareKind::Void);
        }
        if (i == n - 1) {
            EXPECT_EQ(s->Next(), nullptr);
        } else {
            EXPECT_NE(s->Kind(), SquareKind::Void);
            s = s->Next();
        }
    }
}

TEST(BoardGenerate, EveryPathIsLinkedFromStartToTheHoleBeyondTheGoal) {
    struct Case {
        int level;
        int coin1, coin2;
        int path;
        int goal, beyond;
    };
    // The coins pick the path within a level: path 1 or 2 on level 1, 3 or 4 on level 2, and on
    // levels 3 and 4 the first path, 5 or 9, plus twice the first coin plus the second. Level 4
    // with coins 1 and 0 gives 9 + 2 = 11.
    const Case cases[] = {
        {0, 0, 0, 0, 26, 25},  {1, 0, 0, 1, 33, 34}, {1, 1, 0, 2, 33, 34},  {2, 0, 0, 3, 38, 39},
        {2, 1, 0, 4, 38, 39},  {3, 0, 0, 5, 41, 40}, {3, 0, 1, 6, 41, 40},  {3, 1, 0, 7, 41, 40},
        {3, 1, 1, 8, 41, 40},  {4, 0, 0, 9, 48, 49}, {4, 0, 1, 10, 48, 49}, {4, 1, 0, 11, 48, 49},
        {4, 1, 1, 12, 48, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " path " << c.path);
        ScriptedRandom random;
        Board board(random);
        // A different layout of the same level first, so that no link or
        // stub of it may survive.
        random.fallback = 1;
        board.Generate(c.level);
        random.fallback = 0;
        // The second coin is the fourth draw on level 3, after two slots, but the third on level
        // 4, after one. The fallback of 0 fills the slots that are not scripted.
        if (c.level == 3)
            random.Script({c.coin1, 0, 0, c.coin2});
        else if (c.level == 4)
            random.Script({c.coin1, 0, c.coin2});
        else
            random.Script({c.coin1});
        board.Generate(c.level);
        EXPECT_EQ(board.Rows(), TrackRows[c.level]);
        EXPECT_EQ(board.Level(), c.level);
        EXPECT_EQ(board.SquareAt(c.goal).Kind(), SquareKind::Goal);
        EXPECT_EQ(board.SquareAt(c.beyond).Kind(), SquareKind::Void);
        ExpectTrackFollows(board, c.path);
    }
}

TEST(BoardGenerate, ResetsTheBoardForANewGameButNoValidFlag) {
    ScriptedRandom random;
    Board board(random);
    board.Generate(4);
    // From here on the state is put as in the middle of a game, each value unlike the one a new
    // game starts with, so that a reset left out shows.
    TestAccess::Current(board) = &TestAccess::SquareAt(board, 17);
    TestAccess::PieceOf(board).SetPosition(170, 310);
    TestAccess::Total(board) = 3;
    TestAccess::Pushed(board) = 1;
    TestAccess::Moving(board) = 1;
    TestAccess::ScrollOffset(board) = 140;
    TestAccess::Camera(board) = 300;
    // Leaves a mixture of marks: square 4 and the piece valid, square 5 not. A Generate that set
    // or cleared the flags would be caught either way.
    board.InvalidateChildren();
    board.SetValid(true);
    TestAccess::SquareAt(board, 4).SetValid(true);
    TestAccess::PieceOf(board).SetValid(true);

    board.Generate(2);
    EXPECT_EQ(&board.Current(), &board.SquareAt(0));
    EXPECT_EQ(board.PlayerPiece().X(), 30);
    EXPECT_EQ(board.PlayerPiece().Y(), 30);
    EXPECT_EQ(board.Total(), 30);
    EXPECT_FALSE(board.Pushed());
    EXPECT_FALSE(board.Moving());
    EXPECT_EQ(board.ScrollOffset(), 0);
    EXPECT_EQ(board.Camera(), 0);
    EXPECT_TRUE(board.Valid());
    EXPECT_TRUE(board.SquareAt(4).Valid());
    EXPECT_FALSE(board.SquareAt(5).Valid());
    EXPECT_TRUE(board.PlayerPiece().Valid());
}

TEST(BoardGenerate, AShorterTrackLeavesTheSquaresBeyondItAsTheyWere) {
    ScriptedRandom random;
    Board board(random);
    random.fallback = 1;
    board.Generate(4);
    // Level 0 uses 30 squares and level 4 uses 50, so these are the 20 that the shorter track does
    // not reach. The copies' links still point into the board, so they can be compared with the
    // links there afterwards.
    std::vector<Square> before(board.Squares().begin() + 30, board.Squares().end());
    random.fallback = 0;
    board.Generate(0);
    for (int k = 30; k < 50; ++k) {
        SCOPED_TRACE(k);
        const Square& s = board.SquareAt(k);
        const Square& b = before[k - 30];
        EXPECT_EQ(s.X(), b.X());
        EXPECT_EQ(s.Y(), b.Y());
        EXPECT_EQ(s.Kind(), b.Kind());
        EXPECT_EQ(s.Amount(), b.Amount());
        EXPECT_EQ(s.Line1(), b.Line1());
        EXPECT_EQ(s.Next(), b.Next());
        EXPECT_EQ(s.Prev(), b.Prev());
        for (int side = 0; side < 4; ++side) EXPECT_EQ(s.Connector(side), b.Connector(side));
    }
    // The last row of the level-4 track, still there but off the new track.
    EXPECT_EQ(board.SquareAt(48).Kind(), SquareKind::Goal);
    EXPECT_EQ(board.SquareAt(49).Kind(), SquareKind::Void);
}

}  // namespace
}  // namespace kopa
