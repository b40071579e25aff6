#pragma once

#include <span>

#include "board/board_result.h"
#include "board/direction.h"
#include "board/layout.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/track_tables.h"
#include "gfx/random_source.h"
#include "gfx/rect.h"
#include "scene/command_code.h"
#include "scene/scene.h"
#include "scene/tween.h"

namespace kopa {

// The play screen's track view. The track is painted into a band of the
// surface below the visible area, (0, 600)-(400, 1600), and a 400 by 300
// window of the band is copied into the framed viewport on every render. The
// viewport follows the piece; the player can shift it by up to two rows
// either way. The board also runs the piece's moves and the squares' effects.
class Board : public Scene {
  public:
    // The frame on the play screen; the viewport is the frame less 20 a side.
    static constexpr Rect FrameRect = Rect::At({50, 150}, 440, 340);
    // The off-screen band that holds the painted track.
    static constexpr Rect BandRect = Rect::At({0, 600}, 400, 1000);
    static constexpr Rect ViewportRect = FrameRect.Inset(20);
    static constexpr Colour FrameColour = 0x00A08080;
    static constexpr Colour BandColour = 0x00000000;
    static constexpr int SquareCount = GridCells;
    // Distance between the left (or top) edges of grid neighbours.
    static constexpr int CellPitch = 70;
    // Band position of the first row's and column's squares.
    static constexpr int GridMargin = 30;
    // Largest manual shift either way, two rows.
    static constexpr int MaxScroll = 2 * CellPitch;
    static constexpr int ScrollTicks = 10;

    explicit Board(RandomSource& random);
    // Squares and the piece point into the board itself.
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Lays out a new track of level 0 to 4 and resets the board for a game.
    // Leaves the valid flags alone: the caller invalidates the board.
    void Generate(int newLevel);
    // Draws the path and the event sets of a new track of that level.
    Layout ChooseLayout(int forLevel);

    // Starts a move of 1 to 6 squares for the codes Number1 to Number6,
    // unless a move is under way; other codes do nothing.
    void StartMove(CommandCode code);
    // One tick of the move, its effects and the manual scroll.
    BoardResult Update();
    // Shifts the viewport one row up (-1) or down (+1); true when the shift
    // started, false when refused.
    bool ManualScroll(int towards);
    // Places the viewport on the piece, with the manual shift, inside the track.
    void UpdateCamera();

    void DrawChildren(Surface& surface, int x, int y) override;
    void DrawBackground(Surface& surface, int x, int y) override;
    void InvalidateChildren() override;

    // A move or push is under way.
    bool Moving() const { return moving; }
    int StepsLeft() const { return stepsLeft; }
    Direction Heading() const { return direction; }
    // The move under way is a push.
    bool Pushed() const { return pushed; }
    int TicksPerSquare() const { return ticksPerSquare; }
    const Piece& PlayerPiece() const { return piece; }
    const Square& SquareAt(int cell) const { return squares[cell]; }
    std::span<const Square> Squares() const { return squares; }
    // The square the piece stands on or last left.
    const Square& Current() const { return *current; }
    int Rows() const { return rows; }
    // The band row shown at the top of the viewport.
    int Camera() const { return camera; }
    int ScrollOffset() const { return scrollOffset; }
    const Tween& ScrollTween() const { return scrollTween; }
    bool Scrolling() const { return scrolling; }
    int Level() const { return level; }
    // The running score of the game.
    int Total() const { return total; }

  private:
    friend struct TestAccess;

    // Ends a move or push on current and books its effect.
    BoardResult StopOnCurrent();
    void StartPush(Direction towards, Piece::Carry carry);
    BoardResult ScrollStep();

    bool moving = false;
    int stepsLeft = 0;
    Direction direction = Direction::Forward;
    bool pushed = false;
    int ticksPerSquare = 20;
    Piece piece;
    Square squares[SquareCount];
    Square* current = &squares[0];
    int rows = 4;
    int camera = 0;
    int scrollOffset = 0;
    Tween scrollTween;
    bool scrolling = false;
    int level = 0;
    int total = 0;

    RandomSource& random;
};

}  // namespace kopa
