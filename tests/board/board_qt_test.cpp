#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <utility>

#include "board/board.h"
#include "board/plain_board.h"
#include "pixels/pixel_surface.h"
#include "support/numbers.h"
#include "support/palette.h"
#include "support/scripted_random.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

using test::At;
using namespace test::palette;

constexpr Colour Ground = 0x00302010;  // painted first, so untouched pixels show
constexpr Colour Stub = Square::StubColour;
constexpr Colour Frame = Board::FrameColour;

// Counts the pixels of `area` by colour: {of `colour`, of neither `colour` nor `other`}.
std::pair<int, int> Count(const PixelSurface& surface, const QRect& area, Colour colour,
                          Colour other) {
    int of = 0, neither = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const Colour c = At(surface, x, y);
            if (c == colour)
                ++of;
            else if (c != other)
                ++neither;
        }
    return {of, neither};
}

// A square at band position (100, 100) linked to its right and lower
// neighbours, painted on its own at the band origin.
struct PaintedSquare {
    explicit PaintedSquare(SquareKind kind, int amount) {
        right.SetPosition(170, 100);
        down.SetPosition(100, 170);
        square.SetPosition(100, 100);
        square.Link(&right, &down);
        square.SetKind(kind, amount);
        surface.FillRect(0, 0, Surface::Width, Surface::Height, Ground);
        square.Render(surface, 0, 600);
    }
    Square square, right, down;
    PixelSurface surface;
};

TEST(SquarePixels, BorderFillAndStubsLieWhereTheyBelong) {
    PaintedSquare p(SquareKind::Advance, 3);
    const PixelSurface& s = p.surface;
    const int l = 100, t = 700;
    const Colour fill = Square::SquareColours[static_cast<int>(SquareKind::Advance)];
    // The 70 by 70 box and nothing beyond it.
    EXPECT_EQ(At(s, l - 5, t - 5), Black);
    EXPECT_EQ(At(s, l + 64, t - 5), Black);
    EXPECT_EQ(At(s, l - 5, t + 64), Black);
    EXPECT_EQ(At(s, l + 64, t + 64), Black);
    EXPECT_EQ(At(s, l - 6, t), Ground);
    EXPECT_EQ(At(s, l + 65, t), Ground);
    EXPECT_EQ(At(s, l, t - 6), Ground);
    EXPECT_EQ(At(s, l, t + 65), Ground);
    // The fill: 60 by 60 inside a 5-pixel border.
    EXPECT_EQ(At(s, l, t), fill);
    EXPECT_EQ(At(s, l + 59, t + 59), fill);
    EXPECT_EQ(At(s, l - 1, t + 2), Black);
    EXPECT_EQ(At(s, l + 60, t + 2), Black);
    EXPECT_EQ(At(s, l + 2, t - 1), Black);
    EXPECT_EQ(At(s, l + 2, t + 60), Black);
    // Stubs toward right and down only, from 20 to 40 along the side.
    EXPECT_EQ(Count(s, QRect(l + 60, t + 20, 5, 20), Stub, Stub), std::pair(100, 0));
    EXPECT_EQ(Count(s, QRect(l + 20, t + 60, 20, 5), Stub, Stub), std::pair(100, 0));
    EXPECT_EQ(At(s, l + 60, t + 19), Black);
    EXPECT_EQ(At(s, l + 64, t + 40), Black);
    EXPECT_EQ(At(s, l + 19, t + 64), Black);
    EXPECT_EQ(At(s, l + 40, t + 60), Black);
    // Left and up stay black.
    EXPECT_EQ(Count(s, QRect(l - 5, t - 5, 70, 5), Black, Black), std::pair(350, 0));
    EXPECT_EQ(Count(s, QRect(l - 5, t, 5, 60), Black, Black), std::pair(300, 0));
}

TEST(SquarePixels, CaptionsShowInTheirColourInsideTheirBoxes) {
    struct Case {
        SquareKind kind;
        int amount;
        Colour text;
        bool twoLines;
    };
    const Case cases[] = {
        {SquareKind::Advance, 3, White, true}, {SquareKind::Back, 2, White, true},
        {SquareKind::Rest, 1, Black, true},    {SquareKind::Start, 0, Black, true},
        {SquareKind::Goal, 0, Black, false},   {SquareKind::KnockOut, 0, Black, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PaintedSquare p(c.kind, c.amount);
        const Colour fill = Square::SquareColours[static_cast<int>(c.kind)];
        const QRect box(100, 700, 60, 60);
        // Only the fill and the caption colour inside the box.
        const auto [text, other] = Count(p.surface, box, c.text, fill);
        EXPECT_GT(text, 30);
        EXPECT_EQ(other, 0);
        if (c.twoLines) {
            // Both lines carry text; the 10-pixel bands above and below stay plain.
            EXPECT_GT(Count(p.surface, QRect(100, 710, 60, 20), c.text, fill).first, 10);
            EXPECT_GT(Count(p.surface, QRect(100, 730, 60, 20), c.text, fill).first, 10);
            EXPECT_EQ(Count(p.surface, QRect(100, 700, 60, 10), c.text, fill).first, 0);
            EXPECT_EQ(Count(p.surface, QRect(100, 750, 60, 10), c.text, fill).first, 0);
        } else {
            // One line centred: text on both halves around the middle row.
            EXPECT_GT(Count(p.surface, QRect(100, 720, 60, 10), c.text, fill).first, 5);
            EXPECT_GT(Count(p.surface, QRect(100, 730, 60, 10), c.text, fill).first, 5);
        }
        // Centred across: about as much text left and right of the middle.
        const int left = Count(p.surface, QRect(100, 700, 30, 60), c.text, fill).first;
        const int right = Count(p.surface, QRect(130, 700, 30, 60), c.text, fill).first;
        EXPECT_GT(left, 0);
        EXPECT_GT(right, 0);
    }
}

TEST(SquarePixels, BlankAndVoidSquaresAreSolid) {
    PaintedSquare blank(SquareKind::Blank, 0);
    EXPECT_EQ(Count(blank.surface, QRect(100, 700, 60, 60), White, White), std::pair(3600, 0));
    PaintedSquare hole(SquareKind::Void, 0);
    EXPECT_EQ(Count(hole.surface, QRect(100, 700, 60, 60), Black, Black), std::pair(3600, 0));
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
        EXPECT_EQ(Count(surface, QRect(x, y, 60, 8), White, White), std::pair(480, 0));
        EXPECT_EQ(Count(surface, QRect(x, y + 46, 60, 14), White, White), std::pair(840, 0));
        EXPECT_EQ(Count(surface, QRect(x, y, 19, 60), White, White), std::pair(1140, 0));
        EXPECT_EQ(Count(surface, QRect(x + 42, y, 18, 60), White, White), std::pair(1080, 0));
    }
}

TEST(BoardPixels, TheViewportShowsTheBandAtTheCameraRow) {
    test::PlainBoard p(4);
    PixelSurface surface;
    surface.FillRect(0, 0, Surface::Width, Surface::Height, Ground);
    p.board.Render(surface, 0, 0);
    const QImage image = test::Picture(surface);
    EXPECT_EQ(image.copy(70, 170, 400, 300), image.copy(0, 600, 400, 300));
    // The frame around the viewport, the ground outside it.
    EXPECT_EQ(At(surface, 50, 150), Frame);
    EXPECT_EQ(At(surface, 489, 489), Frame);
    EXPECT_EQ(At(surface, 69, 300), Frame);
    EXPECT_EQ(At(surface, 470, 300), Frame);
    EXPECT_EQ(At(surface, 490, 300), Ground);
    EXPECT_EQ(At(surface, 49, 300), Ground);
    EXPECT_EQ(At(surface, 300, 490), Ground);
    // The start square and the piece on it, seen through the viewport.
    EXPECT_EQ(At(surface, 70 + 32, 170 + 32),
              Square::SquareColours[static_cast<int>(SquareKind::Start)]);
    EXPECT_EQ(At(surface, 70 + 60, 170 + 65), Piece::PieceColours[0]);

    // Down the track: the copy follows the camera without repainting the band.
    p.Place(36);  // cell 40, row 8
    p.board.UpdateCamera();
    ASSERT_EQ(p.board.Camera(), 440);
    p.board.Render(surface, 0, 0);
    const QImage later = test::Picture(surface);
    EXPECT_EQ(later.copy(70, 170, 400, 300), later.copy(0, 1040, 400, 300));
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
    EXPECT_EQ(Count(surface, QRect(0, 600 + 445, 400, 1000 - 445), Black, Black),
              std::pair(400 * 555, 0));
    EXPECT_NE(Count(surface, QRect(0, 600, 400, 445), White, White).first, 0);
}

}  // namespace
}  // namespace kopa
