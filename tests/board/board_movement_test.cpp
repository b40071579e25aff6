/*
 * Plays moves tick by tick on a PlainBoard, whose track is blank but for its ends until a test
 * sets squares on it, and checks speed, points, results, repainting and camera. A test sets
 * squares, may place the piece, and starts a move with StartMove; then RunMove ticks the board
 * until the move is over and returns a record of each tick. Where the state between ticks matters,
 * the test calls Update itself. A push from an Advance or Back square belongs to the move that
 * landed on it, so one RunMove covers both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/plain_board.h"
#include "support/numbers.h"

namespace kopa {
namespace {

using test::PlainBoard;

constexpr Colour Plain = Piece::PieceColours[0];
constexpr Colour Advancing = Piece::PieceColours[1];
constexpr Colour GoingBack = Piece::PieceColours[2];

// The ticks per square are a fixed time divided by the number of squares, rounded down. On level 0
// a move shares 20 ticks and a push 10: a move of 3 has 20 / 3 = 6 ticks a square and takes 18 in
// all, not 20. Moves share 18 ticks on level 3 and 16 on level 4; pushes share 8 on both.
TEST(BoardMove, TicksPerSquareFollowTheLevelsMoveAndPushTimes) {
    // Per level: ticks per square for moves of 1 to 6 and pushes of 1 to 7.
    const PerLevel<std::array<int, 6>> moveTicks = ByLevel<std::array<int, 6>>({
        {20, 10, 6, 5, 4, 3},
        {20, 10, 6, 5, 4, 3},
        {20, 10, 6, 5, 4, 3},
        {18, 9, 6, 4, 3, 3},
        {16, 8, 5, 4, 3, 2},
    });
    const PerLevel<std::array<int, 7>> pushTicks = ByLevel<std::array<int, 7>>({
        {10, 5, 3, 2, 2, 1, 1},
        {10, 5, 3, 2, 2, 1, 1},
        {10, 5, 3, 2, 2, 1, 1},
        {8, 4, 2, 2, 1, 1, 1},
        {8, 4, 2, 2, 1, 1, 1},
    });
    for (int level = 0; level < LevelCount; ++level) {
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(testing::Message() << "level " << level << " move " << n);
            PlainBoard p(level);
            p.board.StartMove(NumberCode(n));
            EXPECT_EQ(p.board.TicksPerSquare(), moveTicks[level][n - 1]);
            EXPECT_EQ(static_cast<int>(p.RunMove().size()), n * moveTicks[level][n - 1]);
            EXPECT_EQ(p.PositionOfCurrent(), n);
        }
        for (int n = 1; n <= 7; ++n) {
            SCOPED_TRACE(testing::Message() << "level " << level << " push " << n);
            PlainBoard p(level);
            p.Set(1, SquareKind::Advance, n);
            p.board.StartMove(CommandCode::Number1);
            int moveTicks1 = 0;
            // The limit makes a push that never starts fail the check below instead of hanging the
            // test.
            while (!p.board.Pushed() && moveTicks1 < 100) {
                p.board.Update();
                ++moveTicks1;
            }
            // The push begins on the very tick that lands on its square, so no tick is lost
            // between the two, and RunMove below counts the push alone.
            EXPECT_EQ(moveTicks1, moveTicks[level][0]);
            EXPECT_EQ(p.board.TicksPerSquare(), pushTicks[level][n - 1]);
            EXPECT_EQ(static_cast<int>(p.RunMove().size()), n * pushTicks[level][n - 1]);
            EXPECT_EQ(p.PositionOfCurrent(), 1 + n);
        }
    }
}

// A square set on the track.
struct Placed {
    // Counted along the track from the start, not a cell number.
    int position;
    SquareKind kind;
    int amount;
};

// One chosen move on a blank level-0 track with a few squares set.
struct Game {
    const char* name;
    int from;  // track position the piece starts on
    // 21 to 26, for a move of 1 to 6.
    int code;
    std::vector<Placed> squares;
    BoardResult result;
    int ticks;  // the tick on which the result comes
    int total;
    int endPosition;
    Colour pushColour;  // Plain when nothing pushes
    int pushTicks;      // ticks shown in the push colour
};

TEST(BoardMove, ScriptedGamesEndWithTheirResultTotalAndSquare) {
    using K = SquareKind;
    const BoardResult Rest1 = BoardResult::RestFor(1);
    const BoardResult Rest2 = BoardResult::RestFor(2);
    // Totals start from 30. A chosen move that ends on a blank square costs 2, an Advance square
    // pays twice its amount, a Back square its amount, and a Rest square costs twice its amount.
    // After a push, blank and push squares count nothing, but a Rest square still costs: "advance,
    // rest" gives 30 + 6 - 2 = 34. Ticks add up the same way: "back, blank" takes 3 squares of 6
    // ticks and 2 of 5, so 28.
    const std::vector<Game> games = {
        {"blank", 0, 23, {}, BoardResult::MoveDone, 18, 28, 3, Plain, 0},
        {"one", 0, 21, {}, BoardResult::MoveDone, 20, 28, 1, Plain, 0},
        {"six", 0, 26, {}, BoardResult::MoveDone, 18, 28, 6, Plain, 0},
        {"goal", 0, 23, {{3, K::Goal, 0}}, BoardResult::ReachedGoal, 18, 30, 3, Plain, 0},
        {"rest 2", 0, 23, {{3, K::Rest, 2}}, Rest2, 18, 26, 3, Plain, 0},
        {"knock-out", 0, 23, {{3, K::KnockOut, 0}}, BoardResult::KnockedOut, 18, 30, 3, Plain, 0},
        {"start kind", 0, 23, {{3, K::Start, 0}}, BoardResult::MoveDone, 18, 30, 3, Plain, 0},
        {"advance, blank",
         0,
         23,
         {{3, K::Advance, 3}},
         BoardResult::MoveDone,
         27,
         36,
         6,
         Advancing,
         9},
        {"advance, knock-out",
         0,
         23,
         {{3, K::Advance, 3}, {6, K::KnockOut, 0}},
         BoardResult::KnockedOut,
         27,
         36,
         6,
         Advancing,
         9},
        {"advance, rest",
         0,
         23,
         {{3, K::Advance, 3}, {6, K::Rest, 1}},
         Rest1,
         27,
         34,
         6,
         Advancing,
         9},
        {"advance, advance",
         0,
         23,
         {{3, K::Advance, 3}, {6, K::Advance, 2}},
         BoardResult::MoveDone,
         27,
         36,
         6,
         Advancing,
         9},
        {"advance, goal",
         0,
         23,
         {{3, K::Advance, 3}, {6, K::Goal, 0}},
         BoardResult::ReachedGoal,
         27,
         36,
         6,
         Advancing,
         9},
        {"back, blank", 0, 23, {{3, K::Back, 2}}, BoardResult::MoveDone, 28, 32, 1, GoingBack, 10},
        {"back, back",
         0,
         23,
         {{3, K::Back, 2}, {1, K::Back, 1}},
         BoardResult::MoveDone,
         28,
         32,
         1,
         GoingBack,
         10},
        {"back to the start",
         0,
         23,
         {{3, K::Back, 3}},
         BoardResult::MoveDone,
         27,
         33,
         0,
         GoingBack,
         9},
        // Two steps back reach the start; the piece waits there two more.
        {"back beyond the start",
         0,
         22,
         {{2, K::Back, 4}},
         BoardResult::MoveDone,
         28,
         34,
         0,
         GoingBack,
         8},
        {"exactly the goal", 26, 22, {}, BoardResult::ReachedGoal, 20, 30, 28, Plain, 0},
        // Steps onto the square beyond the goal with one step left.
        {"past the goal", 26, 24, {}, BoardResult::PastGoal, 15, 30, 29, Plain, 0},
        {"push onto the goal",
         24,
         22,
         {{26, K::Advance, 2}},
         BoardResult::ReachedGoal,
         30,
         34,
         28,
         Advancing,
         10},
        {"push over the goal",
         24,
         22,
         {{26, K::Advance, 5}},
         BoardResult::PastGoal,
         26,
         40,
         29,
         Advancing,
         6},
    };
    for (const Game& g : games) {
        SCOPED_TRACE(g.name);
        PlainBoard p(0);
        for (const Placed& s : g.squares) p.Set(s.position, s.kind, s.amount);
        p.Place(g.from);
        p.board.StartMove(test::As<CommandCode>(g.code));
        const auto ticks = p.RunMove();
        // The loop below indexes the records up to this count, so a wrong size has to stop the
        // test here.
        ASSERT_EQ(static_cast<int>(ticks.size()), g.ticks);
        // This covers the tick on which a chosen move lands on a push square: it reports nothing,
        // and the result comes when the push is over.
        for (int i = 0; i + 1 < g.ticks; ++i)
            EXPECT_EQ(ticks[i].result, BoardResult::NoEvent) << "tick " << i + 1;
        EXPECT_EQ(ticks.back().result, g.result);
        EXPECT_EQ(p.board.Total(), g.total);
        EXPECT_EQ(p.PositionOfCurrent(), g.endPosition);
        EXPECT_EQ(p.board.PlayerPiece().X(), p.At(g.endPosition).X());
        EXPECT_EQ(p.board.PlayerPiece().Y(), p.At(g.endPosition).Y());
        EXPECT_FALSE(p.board.Moving());
        EXPECT_EQ(p.board.PlayerPiece().Fill(), Plain);
        if (g.result == BoardResult::MoveDone || g.result == Rest1) {
            EXPECT_FALSE(p.board.Pushed());
        }
        // The tick that lands on the push square already shows the push colour and the last tick
        // of the push is plain again, so the count still equals the length of the push.
        int pushTicks = 0;
        for (const auto& t : ticks) {
            // Without the second condition a game with no push would count its plain ticks.
            if (t.colour == g.pushColour && g.pushColour != Plain) ++pushTicks;
            EXPECT_TRUE(t.colour == Plain || t.colour == g.pushColour);
        }
        EXPECT_EQ(pushTicks, g.pushTicks);
    }
}

TEST(BoardMove, ThreeStepMoveGlidesSquareBySquare) {
    PlainBoard p(0);
    p.board.StartMove(CommandCode::Number3);
    const auto ticks = p.RunMove();
    ASSERT_EQ(ticks.size(), 18u);
    // Path 0 runs along the first row: x 30, 100, 170, 240.
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i + 1);
        const int square = i / 6;
        const int within = i % 6 + 1;
        // The division rounds down, but from the start of each square, so no error builds up: tick
        // 1 is at 30 + 11 = 41, tick 6 at exactly 100, tick 7 at 111.
        EXPECT_EQ(ticks[i].x, 30 + 70 * square + 70 * within / 6);
        EXPECT_EQ(ticks[i].y, 30);
    }
}

TEST(BoardMove, PushSquaresPayOnceButPushEveryTime) {
    PlainBoard p(0);
    p.Set(3, SquareKind::Advance, 3);
    p.Set(6, SquareKind::Advance, 2);
    p.board.StartMove(CommandCode::Number3);
    p.RunMove();
    EXPECT_EQ(p.board.Total(), 36);
    EXPECT_EQ(p.PositionOfCurrent(), 6);
    // The push ended on the second Advance square: it is still worth its points.
    EXPECT_EQ(p.At(6).Points(), 4);

    // The second time round the Advance square at 3 has already paid its 6 points, so the total
    // stays at 36, yet it still pushes the piece.
    p.Place(0);
    p.board.StartMove(CommandCode::Number3);
    auto ticks = p.RunMove();
    EXPECT_EQ(p.board.Total(), 36);
    EXPECT_EQ(p.PositionOfCurrent(), 6);
    // The chosen move takes 18 ticks, so index 18 is the first tick after the landing.
    EXPECT_EQ(ticks[18].colour, Advancing);

    // A chosen move onto the second square earns it and pushes on.
    p.Place(0);
    p.board.StartMove(CommandCode::Number6);
    p.RunMove();
    EXPECT_EQ(p.board.Total(), 40);
    EXPECT_EQ(p.PositionOfCurrent(), 8);

    // From position 8 a move of 2 lands here, earns 2 and is pushed back to 8; the same move again
    // earns nothing.
    p.Set(10, SquareKind::Back, 2);
    p.board.StartMove(CommandCode::Number2);
    p.RunMove();
    EXPECT_EQ(p.board.Total(), 42);
    EXPECT_EQ(p.PositionOfCurrent(), 8);
    p.board.StartMove(CommandCode::Number2);
    ticks = p.RunMove();
    EXPECT_EQ(p.board.Total(), 42);
    EXPECT_EQ(p.PositionOfCurrent(), 8);
    EXPECT_EQ(ticks.back().result, BoardResult::MoveDone);
}

// Unlike the points of a push square, the cost is not used up: the totals are 28, 26 and 24.
TEST(BoardMove, RestCostsAtEveryStop) {
    PlainBoard p(0);
    p.Set(2, SquareKind::Rest, 1);
    for (int stop = 1; stop <= 3; ++stop) {
        p.Place(0);
        p.board.StartMove(CommandCode::Number2);
        EXPECT_EQ(p.RunMove().back().result, BoardResult::RestFor(1));
        EXPECT_EQ(p.board.Total(), 30 - 2 * stop);
    }
}

TEST(BoardMove, BackPushWaitsAtTheStartForItsRemainingSteps) {
    PlainBoard p(0);
    p.Set(2, SquareKind::Back, 4);
    p.board.StartMove(CommandCode::Number2);
    const auto ticks = p.RunMove();
    ASSERT_EQ(ticks.size(), 28u);
    // Ticks 21 to 24 glide back to the start, 25 to 28 wait on it.
    EXPECT_EQ(ticks[21].x, 100);
    EXPECT_EQ(ticks[23].x, 30);
    for (int i = 23; i < 28; ++i) {
        EXPECT_EQ(ticks[i].x, 30) << "tick " << i + 1;
        // On the last tick the push is over and the piece is plain again, though it has not moved
        // since tick 24.
        EXPECT_EQ(ticks[i].colour, i < 27 ? GoingBack : Plain) << "tick " << i + 1;
    }
    EXPECT_EQ(&p.board.Current(), &p.board.SquareAt(0));
}

// The goal at position 28 does not stop a move that has steps left: from 26, three of the four
// steps lead over it to the hole at position 29, which is cell 25, and one remains.
TEST(BoardMove, PastTheGoalLeavesThePieceOnTheHoleWithStepsLeft) {
    PlainBoard p(0);
    p.Place(26);
    p.board.StartMove(CommandCode::Number4);
    EXPECT_EQ(p.RunMove().back().result, BoardResult::PastGoal);
    EXPECT_EQ(p.board.StepsLeft(), 1);
    EXPECT_EQ(p.board.Current().Kind(), SquareKind::Void);
    EXPECT_EQ(&p.board.Current(), &p.board.SquareAt(25));
}

TEST(BoardMove, StartMoveRefusesOtherCodesAndMovesUnderWay) {
    // 20 and 27 lie just outside the accepted codes 21 to 26, and -21 is an accepted one with its
    // sign turned.
    for (int code : {0, 20, 27, -21, 100}) {
        SCOPED_TRACE(code);
        PlainBoard p(0);
        p.board.StartMove(test::As<CommandCode>(code));
        EXPECT_FALSE(p.board.Moving());
        EXPECT_EQ(p.board.TicksPerSquare(), 20);
        for (int i = 0; i < 25; ++i) EXPECT_EQ(p.board.Update(), BoardResult::NoEvent);
        EXPECT_EQ(p.board.PlayerPiece().X(), 30);
        EXPECT_EQ(&p.board.Current(), &p.board.SquareAt(0));
        EXPECT_EQ(p.board.Total(), 30);
    }

    // During a chosen move and during a push: the request leaves the move
    // as it was.
    PlainBoard p(0);
    p.Set(2, SquareKind::Advance, 3);
    p.board.StartMove(CommandCode::Number2);
    // 25 ticks reach into both parts: 20 for the move of 2, then 5 of the 9 that the push of 3
    // takes.
    for (int i = 0; i < 25; ++i) {
        const int steps = p.board.StepsLeft();
        const int ticks = p.board.TicksPerSquare();
        const Direction direction = p.board.Heading();
        const Tween glide = p.board.PlayerPiece().TweenX();
        // A request that got through would show at once, as 6 steps of 3 ticks in place of 2 steps
        // of 10.
        p.board.StartMove(CommandCode::Number6);
        EXPECT_EQ(p.board.StepsLeft(), steps);
        EXPECT_EQ(p.board.TicksPerSquare(), ticks);
        EXPECT_EQ(p.board.Heading(), direction);
        EXPECT_EQ(p.board.PlayerPiece().TweenX().End(), glide.End());
        EXPECT_EQ(p.board.PlayerPiece().TweenX().Elapsed(), glide.Elapsed());
        p.board.Update();
    }
    EXPECT_TRUE(p.board.Pushed());
    EXPECT_EQ(p.RunMove().back().result, BoardResult::MoveDone);
    EXPECT_EQ(p.PositionOfCurrent(), 5);
}

TEST(BoardMove, EachMovingTickRepaintsTheSquareUnderThePieceAndItsNeighbours) {
    PlainBoard p(0);
    p.board.StartMove(CommandCode::Number2);
    for (int tick = 1; p.board.Moving(); ++tick) {
        SCOPED_TRACE(tick);
        for (Square& s : TestAccess::Squares(p.board)) s.SetValid(true);
        // Read before Update, since the tick that reaches the next square also moves the current
        // square on, while the repainted squares are still those around the one the tick began on.
        const int pos = p.PositionOfCurrent();
        p.board.Update();
        std::set<int> want = {pos, pos + 1};
        if (pos > 0) want.insert(pos - 1);
        for (int q = 0; q < p.Length(); ++q)
            EXPECT_EQ(p.At(q).Valid(), want.count(q) ? 0 : 1) << "position " << q;
    }

    // At rest nothing is repainted.
    for (Square& s : TestAccess::Squares(p.board)) s.SetValid(true);
    p.board.Update();
    for (const Square& s : p.board.Squares()) EXPECT_TRUE(s.Valid());
}

TEST(BoardMove, TheCameraFollowsThePieceOnEveryMovingTick) {
    PlainBoard p(4);
    TestAccess::ScrollOffset(p.board) = 70;
    // Path 9 runs from row 6 down column 0 to row 9 at positions 34 to 37.
    p.Place(33);
    p.board.StartMove(CommandCode::Number4);
    int lastY = p.board.PlayerPiece().Y();
    int seen = 0;
    while (p.board.Moving()) {
        p.board.Update();
        const int y = p.board.PlayerPiece().Y();
        // The camera is held between 0 and 440, the second being ten rows of 70 less 260. With the
        // piece at 450 (row 6) it is at 370; at 520 (row 7) it reaches 440 and stays there down to
        // row 9, so the move tests both the following and the limit.
        const int want = std::max(0, std::min(y + 70 - 150, 10 * 70 - 260));
        EXPECT_EQ(p.board.Camera(), want) << "piece at " << y;
        if (y != lastY) ++seen;
        lastY = y;
    }
    // Makes sure the piece did move downward; on a move along one row the camera check would prove
    // little.
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace kopa
