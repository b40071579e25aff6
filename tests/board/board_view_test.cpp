/*
 * Checks how the board scrolls its camera and which drawing calls it makes, reading the board's
 * state and a recorded list of calls instead of pixels. The camera and scroll tests put the piece
 * or the scroll offset in place, run UpdateCamera or Update, and compare numbers. The drawing
 * tests render into a RecordingSurface and pick the squares, the piece and the final copy out of
 * its text calls. Placing the piece does not move the camera, so UpdateCamera has to run before a
 * test looks at it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/plain_board.h"
#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/scripted_random.h"
#include "support/test_access.h"

namespace kopa {
namespace {

using test::PlainBoard;
using test::RecordingSurface;

// The camera is the piece's y plus the scroll offset minus 150, kept between 0 and the track's
// height minus 260. With six rows the upper end is 6 * 70 - 260 = 160, so y 380 gives 160 and not
// 230; y 240 scrolled by 70 lands exactly on it.
TEST(BoardCamera, KeepsThePieceMidViewInsideTheTrack) {
    struct Case {
        int level;
        int pieceY;
        int scroll;
        int camera;
    };
    const Case cases[] = {
        {4, 660, 0, 440},                  // the last row: clamped to 10 * 70 - 260
        {4, 30, 0, 0},    {4, 30, 70, 0},  // 30 + 70 - 150 is below 0
        {4, 30, 140, 20}, {4, 150, 0, 0},    {4, 151, 0, 1},     {4, 380, -140, 90},
        {4, 590, 0, 440}, {4, 589, 0, 439},  {0, 380, 0, 160},   {0, 380, 140, 160},
        {0, 240, 0, 90},  {0, 240, 70, 160}, {2, 450, -70, 230}, {2, 450, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " y " << c.pieceY << " scroll " << c.scroll);
        PlainBoard p(c.level);
        // The y is set directly and need not match a row, which lets the cases step one pixel
        // across a limit: 150 gives camera 0, 151 gives 1.
        TestAccess::PieceOf(p.board).SetPosition(p.board.PlayerPiece().X(), c.pieceY);
        TestAccess::ScrollOffset(p.board) = c.scroll;
        p.board.UpdateCamera();
        EXPECT_EQ(p.board.Camera(), c.camera);
    }
}

// Goes through every track position with every offset that manual scrolling can rest at, so both
// ends of the range 0 to 160 are pushed against.
TEST(BoardCamera, NeverLeavesASixRowTrack) {
    PlainBoard p(0);
    for (int offset : {-140, -70, 0, 70, 140}) {
        for (int pos = 0; pos < p.Length(); ++pos) {
            p.Place(pos);
            TestAccess::ScrollOffset(p.board) = offset;
            p.board.UpdateCamera();
            EXPECT_GE(p.board.Camera(), 0);
            EXPECT_LE(p.board.Camera(), 160);
        }
    }
}

// Runs Update until the scroll is over and returns the offsets it went through.
std::vector<int> RunScroll(Board& board) {
    std::vector<int> offsets;
    // The cap of 50 ends the loop if a scroll never finishes. With no scroll running the result is
    // empty, so callers that use back() must have started one first.
    while (board.Scrolling() && offsets.size() < 50) {
        EXPECT_EQ(board.Update(), BoardResult::NoEvent);
        offsets.push_back(board.ScrollOffset());
    }
    return offsets;
}

// Each Update moves the offset by 7 pixels and the camera with it, without a call to UpdateCamera:
// 380 + 7 - 150 = 237 after the first tick, 300 after the tenth.
TEST(BoardScroll, ShiftsByOneRowOverTenTicksAndMovesTheCamera) {
    PlainBoard p(4);
    p.Place(21);  // cell 25, y 380
    p.board.UpdateCamera();
    EXPECT_EQ(p.board.Camera(), 230);

    EXPECT_EQ(p.board.ManualScroll(+1), 1);
    EXPECT_TRUE(p.board.Scrolling());
    // ManualScroll only starts the glide; the offset first changes in the next Update.
    EXPECT_EQ(p.board.ScrollOffset(), 0);
    std::vector<int> cameras;
    std::vector<int> offsets;
    while (p.board.Scrolling()) {
        p.board.Update();
        offsets.push_back(p.board.ScrollOffset());
        cameras.push_back(p.board.Camera());
    }
    EXPECT_EQ(offsets, (std::vector<int>{7, 14, 21, 28, 35, 42, 49, 56, 63, 70}));
    EXPECT_EQ(cameras, (std::vector<int>{237, 244, 251, 258, 265, 272, 279, 286, 293, 300}));

    EXPECT_EQ(p.board.ManualScroll(-1), 1);
    EXPECT_EQ(RunScroll(p.board).back(), 0);
    EXPECT_EQ(p.board.Camera(), 230);
}

// The offset rests at multiples of 70 from -140 to 140. A request during a glide is refused in
// both directions and leaves that glide to finish at its own target.
TEST(BoardScroll, RefusesWhileScrollingAndBeyondTwoRows) {
    PlainBoard p(4);
    EXPECT_EQ(p.board.ManualScroll(+1), 1);
    p.board.Update();
    EXPECT_EQ(p.board.ManualScroll(+1), 0);
    EXPECT_EQ(p.board.ManualScroll(-1), 0);
    EXPECT_EQ(RunScroll(p.board).back(), 70);

    EXPECT_EQ(p.board.ManualScroll(+1), 1);
    EXPECT_EQ(RunScroll(p.board).back(), 140);
    // At the lower limit: refused, and nothing changes.
    const Tween before = p.board.ScrollTween();
    // The tween is compared with the copy taken before the call, because a refused request must
    // not restart or retarget it even though the return value is 0.
    EXPECT_EQ(p.board.ManualScroll(+1), 0);
    EXPECT_FALSE(p.board.Scrolling());
    EXPECT_EQ(p.board.ScrollTween().Start(), before.Start());
    EXPECT_EQ(p.board.ScrollTween().End(), before.End());
    EXPECT_EQ(p.board.Update(), BoardResult::NoEvent);
    EXPECT_EQ(p.board.ScrollOffset(), 140);
    // Back up is allowed, and glides to 70 over 10 ticks.
    EXPECT_EQ(p.board.ManualScroll(-1), 1);
    const auto offsets = RunScroll(p.board);
    EXPECT_EQ(offsets.size(), 10u);
    EXPECT_EQ(offsets.back(), 70);

    // The upper limit likewise.
    for (int i = 0; i < 3; ++i) {
        // Three steps up from 70 pass through 0 and -70 and end at -140. Each has to run out
        // before the next, or it would be refused.
        EXPECT_EQ(p.board.ManualScroll(-1), 1);
        RunScroll(p.board);
    }
    EXPECT_EQ(p.board.ScrollOffset(), -140);
    EXPECT_EQ(p.board.ManualScroll(-1), 0);
    EXPECT_EQ(p.board.ManualScroll(+1), 1);
}

// The scroll skips the two ticks on which the move's phase changes, so its ten steps take twelve
// updates: none on tick 20, nine steps to 63, none on tick 30, then the last one to 70.
TEST(BoardScroll, PausesOnTheTickAMoveEndsOrAPushBegins) {
    PlainBoard p(0);
    p.Set(1, SquareKind::Advance, 1);
    p.board.StartMove(CommandCode::Number1);  // 20 ticks, then a push of 10
    for (int i = 0; i < 19; ++i) p.board.Update();
    EXPECT_EQ(p.board.ManualScroll(+1), 1);
    EXPECT_EQ(p.board.Update(), BoardResult::NoEvent);  // tick 20: the push begins
    EXPECT_TRUE(p.board.Pushed());
    EXPECT_EQ(p.board.ScrollOffset(), 0);
    for (int i = 0; i < 9; ++i) p.board.Update();
    EXPECT_EQ(p.board.ScrollOffset(), 63);
    EXPECT_EQ(p.board.Update(), BoardResult::MoveDone);  // tick 30: the push ends
    EXPECT_EQ(p.board.ScrollOffset(), 63);
    EXPECT_TRUE(p.board.Scrolling());
    p.board.Update();
    EXPECT_EQ(p.board.ScrollOffset(), 70);
    EXPECT_FALSE(p.board.Scrolling());
}

// The piece is first placed far enough down for a camera above 0, so the zeros after Generate show
// a reset and not a value that never changed.
TEST(BoardScroll, GenerateCentresTheViewAgain) {
    PlainBoard p(3);
    p.board.ManualScroll(+1);
    RunScroll(p.board);
    p.Place(40);
    p.board.UpdateCamera();
    EXPECT_GT(p.board.Camera(), 0);
    p.board.Generate(3);
    EXPECT_EQ(p.board.ScrollOffset(), 0);
    EXPECT_EQ(p.board.Camera(), 0);
}

// A square's painting starts with a black 70 by 70 box, its border included. The size tells it
// from the band's ground, which is also black, and other kinds of call fail the scan.
bool IsOuterBox(const std::string& call) {
    int l, t, r, b;
    char colour[8];
    // The width in %6s keeps the colour within its eight bytes, with room for the terminator.
    if (std::sscanf(call.c_str(), "fill %d %d %d %d %6s", &l, &t, &r, &b, colour) != 5)
        return false;
    return r - l == 70 && b - t == 70 && std::string(colour) == "000000";
}

// The band tops of the squares painted, in order.
std::vector<std::pair<int, int>> SquaresPainted(const RecordingSurface& surface) {
    std::vector<std::pair<int, int>> boxes;
    for (const auto& call : surface.calls) {
        if (!IsOuterBox(call)) continue;
        int l, t;
        std::sscanf(call.c_str(), "fill %d %d", &l, &t);
        // The box starts 5 pixels left of and above the square's own position, so a fill from 25
        // 625 is reported as (30, 630).
        boxes.emplace_back(l + 5, t + 5);
    }
    return boxes;
}

// The calls that draw the piece where the board puts it, the board rendered
// at (x, y): how the pawn looks is held by the recorded play screens
// (tests/pixels), these tests hold the order and what is drawn again.
std::vector<std::string> PieceCalls(const Board& board, int x = 0, int y = 0) {
    return test::DrawCalls(board.PlayerPiece(), x + Board::BandRect.left, y + Board::BandRect.top);
}

// Whether `calls` end with the piece's and then `copy`.
::testing::AssertionResult EndWithThePieceAndTheCopy(const std::vector<std::string>& calls,
                                                     const std::vector<std::string>& piece,
                                                     const std::string& copy) {
    std::vector<std::string> tail = piece;
    tail.push_back(copy);
    // The size is tested first, since stepping back further than the list is long would leave the
    // vector.
    if (calls.size() >= tail.size() &&
        std::equal(tail.begin(), tail.end(), calls.end() - static_cast<long>(tail.size())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the calls do not end with the piece and " << copy;
}

TEST(BoardDraw, FirstRenderPaintsGroundTrackPieceAndCopiesTheViewport) {
    PlainBoard p(0);
    RecordingSurface surface;
    p.board.Render(surface, 0, 0);
    ASSERT_GE(surface.calls.size(), 5u);
    EXPECT_EQ(surface.calls[0], "fill 0 600 400 1600 000000");
    EXPECT_EQ(surface.calls[1], "fill 50 150 490 490 A08080");
    std::vector<std::pair<int, int>> want;
    // Squares are painted in grid order, five to a row, whatever way the path runs: k = 7 is
    // column 2 of row 1, at (170, 700).
    for (int k = 0; k < 30; ++k) want.emplace_back(30 + 70 * (k % 5), 630 + 70 * (k / 5));
    EXPECT_EQ(SquaresPainted(surface), want);
    EXPECT_TRUE(
        EndWithThePieceAndTheCopy(surface.calls, PieceCalls(p.board), "copy 0 600 400 300 70 170"));
    EXPECT_TRUE(p.board.Valid());
}

// The piece and the copy are drawn in each render, while the ground and the squares wait until
// something is invalid. The surface is cleared between renders so that each check sees one
// render's calls.
TEST(BoardDraw, LaterRendersPaintOnlyThePieceAndWhatWasInvalidated) {
    PlainBoard p(0);
    RecordingSurface surface;
    p.board.Render(surface, 0, 0);
    surface.Clear();
    p.board.Render(surface, 0, 0);
    EXPECT_EQ(surface.calls.size(), PieceCalls(p.board).size() + 1) << "the piece and the copy";
    EXPECT_TRUE(
        EndWithThePieceAndTheCopy(surface.calls, PieceCalls(p.board), "copy 0 600 400 300 70 170"));

    // One tick of a move from the start repaints the start and the square after it.
    p.board.StartMove(CommandCode::Number2);
    p.board.Update();
    surface.Clear();
    p.board.Render(surface, 0, 0);
    // After one tick the piece lies across both squares, so both need painting before it is drawn
    // again.
    EXPECT_EQ(SquaresPainted(surface), (std::vector<std::pair<int, int>>{{30, 630}, {100, 630}}));
    EXPECT_FALSE(surface.Drew("fill 0 600 400 1600"));

    // An invalid board paints everything again.
    p.board.Invalidate();
    // The squares were painted by the render before, yet all 30 come back: the ground fill wipes
    // the band, so an invalid board cannot leave any of them out.
    surface.Clear();
    p.board.Render(surface, 0, 0);
    EXPECT_EQ(surface.calls[0], "fill 0 600 400 1600 000000");
    EXPECT_EQ(SquaresPainted(surface).size(), 30u);
}

// Generating level 4 and then level 0 leaves squares from the longer track behind the six rows now
// in use, whose last row starts at 630 + 5 * 70 = 980.
TEST(BoardDraw, SquaresBeyondTheTrackAreNeverDrawn) {
    test::ScriptedRandom random;
    Board board(random);
    board.Generate(4);
    board.Generate(0);
    board.InvalidateChildren();
    RecordingSurface surface;
    board.Render(surface, 0, 0);
    const auto painted = SquaresPainted(surface);
    EXPECT_EQ(painted.size(), 30u);
    for (const auto& [x, y] : painted) EXPECT_LT(y, 630 + 6 * 70);
    // Squares 30 to 49 are still invalid but stay unpainted.
    surface.Clear();
    board.Render(surface, 0, 0);
    EXPECT_TRUE(SquaresPainted(surface).empty());
    EXPECT_FALSE(board.SquareAt(45).Valid());
}

// The piece's y of 660 gives the clamped camera 440, so the copy reads from 600 + 440 = 1040. The
// origin (5, 7) moves the first square from (30, 630) to (35, 637) but leaves the copy's numbers
// alone.
TEST(BoardDraw, TheCopyFollowsTheCameraAndIgnoresTheRenderOrigin) {
    PlainBoard p(4);
    p.Place(47);  // cell 47, on the last row
    p.board.UpdateCamera();
    RecordingSurface surface;
    p.board.Render(surface, 5, 7);
    // The background ignores the origin; squares and piece are drawn at it.
    EXPECT_EQ(surface.calls[0], "fill 0 600 400 1600 000000");
    EXPECT_EQ(surface.calls[1], "fill 50 150 490 490 A08080");
    EXPECT_EQ(SquaresPainted(surface)[0], std::make_pair(35, 637));
    EXPECT_TRUE(EndWithThePieceAndTheCopy(surface.calls, PieceCalls(p.board, 5, 7),
                                          "copy 0 1040 400 300 70 170"));
}

TEST(BoardDraw, InvalidateChildrenClearsEveryFlag) {
    PlainBoard p(1);
    RecordingSurface surface;
    p.board.Render(surface, 0, 0);
    // Rendering does not mark squares beyond the track valid, so the flags are set by hand to give
    // each square one to lose.
    for (Square& s : TestAccess::Squares(p.board)) s.SetValid(true);
    p.board.InvalidateChildren();
    EXPECT_FALSE(p.board.Valid());
    EXPECT_FALSE(p.board.PlayerPiece().Valid());
    for (const Square& s : p.board.Squares()) EXPECT_FALSE(s.Valid());
    EXPECT_EQ(test::Number(p.board.HitTest(100, 200)), 0);
}

}  // namespace
}  // namespace kopa
