#pragma once

#include <span>
#include <vector>

#include "board/board.h"
#include "support/scripted_random.h"

namespace kopa::test {

// A board of one level on the level's first path with every square between
// the start and the goal made blank, so a test can place the kinds it needs
// by track position.
class PlainBoard {
  public:
    static constexpr int FirstPath[LevelCount] = {0, 1, 3, 5, 9};

    explicit PlainBoard(int level = 0) : cells(TrackPaths[FirstPath[level]]) {
        board.Generate(level);
        for (int pos = 1; pos < Length() - 2; ++pos) At(pos).SetKind(SquareKind::Blank, 0);
    }

    int Length() const { return static_cast<int>(cells.size()); }
    Square& At(int pos) { return board.squares[cells[pos]]; }
    void Set(int pos, int kind, int amount = 0) { At(pos).SetKind(kind, amount); }
    // Puts the piece, at rest, on the square at that track position.
    void Place(int pos) {
        board.current = &At(pos);
        board.piece.SetPosition(At(pos).x, At(pos).y);
    }
    int PositionOfCurrent() const {
        for (int pos = 0; pos < static_cast<int>(cells.size()); ++pos)
            if (&board.squares[cells[pos]] == board.current) return pos;
        return -1;
    }

    // What one tick of Update reported and left.
    struct Tick {
        int result;
        int x;
        int y;
        Colour colour;
    };
    // Runs Update until the move is over (at most `limit` ticks).
    std::vector<Tick> RunMove(int limit = 400) {
        std::vector<Tick> ticks;
        do {
            const int result = board.Update();
            ticks.push_back({result, board.piece.x, board.piece.y, board.piece.colour});
        } while (board.moving == 1 && static_cast<int>(ticks.size()) < limit);
        return ticks;
    }

    ScriptedRandom random;
    Board board{random};
    std::span<const int> cells;
};

}  // namespace kopa::test
