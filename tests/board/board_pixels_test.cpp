// What the screens' recorded pictures (tests/pixels/references/) cannot show
// of the board's parts: the piece in each of its colours, the viewport far
// down a longer track, and a shorter track drawn over a longer one.
#include <gtest/gtest.h>

#include <utility>

#include "board/board.h"
#include "board/plain_board.h"
#include "gfx/rect.h"
#include "pixels/pixel_surface.h"
#include "support/numbers.h"
#include "support/palette.h"
#include "support/scripted_random.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

using test::Area;
using test::At;
using namespace test::palette;

constexpr Colour Ground = 0x00302010;  // painted first, so untouched pixels show

// Counts the pixels of `area` by colour: {of `colour`, of neither `colour` nor `other`}.
std::pair<int, int> Count(const PixelSurface& surface, const Rect& area, Colour colour,
                          Colour other) {
    int of = 0, neither = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const Colour c = At(surface, x, y);
            if (c == colour)
                ++of;
            else if (c != other)
                ++neither;
        }
    return {of, neither};
}

Rect Box(int x, int y, int width, int height) {
    return Rect::At({x, y}, width, height);
}

TEST(PiecePixels, PawnInItsColourWithABlackOutline) {
    for (int state = 0; state < 3; ++state) {
        SCOPED_TRACE(state);
        PixelSurface surface;
        surface.FillRect(0, 0, Surface::Width, Surface::Height, White);
        Piece piece;
        piece.SetPosition(100, 100);
        piece.SetColour(static_cast<Piece::Carry>(state));
        piece.Render(surface, 0, 600);
        const Colour colour = Piece::PieceColours[state];
        const int x = 100, y = 700;
        EXPECT_EQ(At(surface, x + 30, y + 35), colour);  // the triangle's body
        EXPECT_EQ(At(surface, x + 30, y + 12), colour);  // the head
        EXPECT_EQ(At(surface, x + 30, y + 45), Black);   // the base line
        EXPECT_EQ(At(surface, x + 23, y + 15), Black);   // the head's left rim
        EXPECT_EQ(At(surface, x + 30, y + 8), Black);    // its top
        EXPECT_EQ(At(surface, x + 30, y + 46), White);
        EXPECT_EQ(At(surface, x + 18, y + 40), White);
        EXPECT_EQ(At(surface, x + 30, y + 6), White);
        // Nothing outside the pawn's 20 by 38 extent.
        EXPECT_EQ(Count(surface, Box(x, y, 60, 8), White, White), std::pair(480, 0));
        EXPECT_EQ(Count(surface, Box(x, y + 46, 60, 14), White, White), std::pair(840, 0));
        EXPECT_EQ(Count(surface, Box(x, y, 19, 60), White, White), std::pair(1140, 0));
        EXPECT_EQ(Count(surface, Box(x + 42, y, 18, 60), White, White), std::pair(1080, 0));
    }
}

TEST(BoardPixels, FarDownTheTrackTheViewportShowsTheBandAtTheCameraRow) {
    test::PlainBoard p(4);
    PixelSurface surface;
    surface.FillRect(0, 0, Surface::Width, Surface::Height, Ground);
    p.board.Render(surface, 0, 0);
    p.Place(36);  // cell 40, row 8
    p.board.UpdateCamera();
    ASSERT_EQ(p.board.Camera(), 440);
    p.board.Render(surface, 0, 0);
    EXPECT_EQ(Area(surface, Box(70, 170, 400, 300)), Area(surface, Box(0, 1040, 400, 300)));
    // Row 8 shows at band y 590, viewport row 150.
    EXPECT_EQ(At(surface, 70 + 30 + 30, 170 + 150 + 35), Piece::PieceColours[0]);
}

TEST(BoardPixels, SquaresBeyondAShorterTrackStayUnpainted) {
    test::ScriptedRandom random;
    Board board(random);
    board.Generate(4);
    board.Generate(0);
    board.InvalidateChildren();
    PixelSurface surface;
    surface.FillRect(0, 0, Surface::Width, Surface::Height, Ground);
    board.Render(surface, 0, 0);
    // Rows 0 to 5 end with the 5-pixel border at band y 445; below, the black ground.
    EXPECT_EQ(Count(surface, Box(0, 600 + 445, 400, 1000 - 445), Black, Black),
              std::pair(400 * 555, 0));
    EXPECT_NE(Count(surface, Box(0, 600, 400, 445), White, White).first, 0);
}

}  // namespace
}  // namespace kopa
