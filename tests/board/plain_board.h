#pragma once

#include <span>
#include <vector>

#include "board/board.h"
#include "support/scripted_random.h"
#include "support/test_access.h"

namespace kopa::test {

// A board of one level on the level's first path with every square between
// the start and the goal made blank, so a test can place the kinds it needs
// by track position.
class PlainBoard {
  public:
    static constexpr PerLevel<int> FirstPath = ByLevel({0, 1, 3, 5, 9});

    explicit PlainBoard(int level = 0) : cells(TrackPaths[FirstPath[level]]) {
        board.Generate(level);
        for (int pos = 1; pos < Length() - 2; ++pos) At(pos).SetKind(SquareKind::Blank, 0);
    }

    int Length() const { return static_cast<int>(cells.size()); }
    Square& At(int pos) { return TestAccess::SquareAt(board, cells[pos]); }
    void Set(int pos, SquareKind kind, int amount = 0) { At(pos).SetKind(kind, amount); }
    // Puts the piece, at rest, on the square at that track position.
    void Place(int pos) {
        TestAccess::Current(board) = &At(pos);
        TestAccess::PieceOf(board).SetPosition(At(pos).X(), At(pos).Y());
    }
    int PositionOfCurrent() const {
        for (int pos = 0; pos < static_cast<int>(cells.size()); ++pos)
            if (&board.SquareAt(cells[pos]) == &board.Current()) return pos;
        return -1;
    }

    // What one tick of Update reported and left.
    struct Tick {
        BoardResult result;
        int x;
        int y;
        Colour colour;
    };
    // Runs Update until the move is over (at most `limit` ticks).
    std::vector<Tick> RunMove(int limit = 400) {
        std::vector<Tick> ticks;
        do {
            const BoardResult result = board.Update();
            ticks.push_back({result, board.PlayerPiece().X(), board.PlayerPiece().Y(),
                             board.PlayerPiece().Fill()});
        } while (board.Moving() && static_cast<int>(ticks.size()) < limit);
        return ticks;
    }

    ScriptedRandom random;
    Board board{random};
    std::span<const int> cells;
};

}  // namespace kopa::test
