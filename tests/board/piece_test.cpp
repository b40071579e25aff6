/*
 * Checks the piece on its own, without a board: its starting state, its colour, and the glide that
 * MoveBy sets up and StepMove advances by one tick per call.
 */
#include "board/piece.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"

namespace kopa {
namespace {

TEST(Piece, NewPieceStandsAtTheOriginInThePlainColour) {
    Piece piece;
    EXPECT_EQ(piece.X(), 0);
    EXPECT_EQ(piece.Y(), 0);
    EXPECT_EQ(piece.Fill(), 0x0000FFFFu);
}

// The state wraps upward, so -1 counts as 2. All three colours are among the cases, so at least
// one sets the colour the piece already has, and that must clear the valid flag too.
TEST(Piece, SetColourTakesTheStateModuloThreeAndAsksForARepaint) {
    struct Case {
        int state;
        Colour colour;
    };
    const Case cases[] = {{0, 0x0000FFFF}, {1, 0x006060FF}, {2, 0x00FF6060},
                          {3, 0x0000FFFF}, {5, 0x00FF6060}, {-1, 0x00FF6060}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Piece piece;
        piece.SetColour(Piece::Carry::Advancing);
        piece.SetValid(true);
        piece.SetColour(test::As<Piece::Carry>(c.state));
        EXPECT_EQ(piece.Fill(), c.colour);
        EXPECT_FALSE(piece.Valid());
    }
}

// The distance covered is cut toward zero in both directions: tick 1 covers 70 / 6 = 11.67, so x
// goes to 111 and y to 159, not 158.
TEST(Piece, GlidesLinearlyAndReportsItsLastTick) {
    Piece piece;
    piece.SetPosition(100, 170);
    piece.MoveBy(70, -70, 6);
    std::vector<int> xs, ys, running;
    for (int i = 0; i < 6; ++i) {
        piece.SetValid(true);
        running.push_back(piece.StepMove());
        EXPECT_FALSE(piece.Valid());
        xs.push_back(piece.X());
        ys.push_back(piece.Y());
    }
    EXPECT_EQ(running, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(xs, (std::vector<int>{111, 123, 135, 146, 158, 170}));
    EXPECT_EQ(ys, (std::vector<int>{159, 147, 135, 124, 112, 100}));
}

// A length of 0 counts as one tick, so the first StepMove covers the whole distance and reports
// the end.
TEST(Piece, AGlideOfNoTicksTakesOne) {
    Piece piece;
    piece.SetPosition(30, 30);
    piece.MoveBy(0, 70, 0);
    EXPECT_EQ(piece.StepMove(), 0);
    EXPECT_EQ(piece.Y(), 100);
}

}  // namespace
}  // namespace kopa
