#pragma once

#include <vector>

#include "board/board.h"
#include "board/direction.h"
#include "board/square.h"
#include "board/square_kind.h"

namespace kopa::test {

// A player that reads the board: what each move of 1 to 6 from the piece's
// square comes to, from the squares themselves, a push at the end included.
class MovePlanner {
  public:
    struct Moves {
        int goal = 0;           // the shortest move that ends on the goal; 0 for none
        std::vector<int> safe;  // every move that neither runs past the goal nor knocks out
    };

    static Moves Plan(const Board& board) {
        Moves moves;
        for (int n = 1; n <= 6; ++n) {
            const Square* square = Landing(&board.Current(), n);
            if (square == nullptr || square->Kind() == SquareKind::KnockOut) continue;
            if (square->Kind() == SquareKind::Goal && moves.goal == 0) moves.goal = n;
            moves.safe.push_back(n);
        }
        return moves;
    }

    // Where a move of `steps` from `from` ends once a forward or back square
    // it stops on has pushed it; null past the goal.
    static const Square* Landing(const Square* from, int steps) {
        const Square* square = Walk(from, steps, Direction::Forward);
        if (square != nullptr && square->Kind() == SquareKind::Advance)
            return Walk(square, square->Amount(), Direction::Forward);
        if (square != nullptr && square->Kind() == SquareKind::Back)
            return Walk(square, square->Amount(), Direction::Backward);
        return square;
    }

    // Where a walk of `steps` squares stops, or null if it steps onto the
    // square beyond the goal. At either end of the track a step stays put.
    static const Square* Walk(const Square* square, int steps, Direction towards) {
        for (int step = 0; step < steps; ++step) {
            const Square* next = towards == Direction::Forward ? square->Next() : square->Prev();
            if (next != nullptr) square = next;
            if (square->Kind() == SquareKind::Void) return nullptr;
        }
        return square;
    }
};

}  // namespace kopa::test
