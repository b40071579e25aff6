/*
 * Glides the marker with two tweens, one per axis, both started with the same tick count, so
 * StepMove can return the X tween's state for the pair.
 */
#include "board/piece.h"

namespace kopa {

void Piece::SetPosition(int newX, int newY) {
    x = newX;
    y = newY;
}

void Piece::SetColour(Carry carry) {
    // The second modulo brings a negative number into range: -1 % 3 is -1, and (-1 + 3) % 3 is 2.
    const int index = (static_cast<int>(carry) % 3 + 3) % 3;
    colour = PieceColours[index];
    Invalidate();
}

void Piece::MoveBy(int dx, int dy, int ticks) {
    tweenX.Begin(x, x + dx, ticks, 0);
    tweenY.Begin(y, y + dy, ticks, 0);
}

bool Piece::StepMove() {
    const bool running = tweenX.Step(1);
    tweenY.Step(1);
    x = tweenX.Value();
    y = tweenY.Value();
    Invalidate();
    return running;
}

void Piece::Draw(Surface& surface, int ox, int oy) {
    const int left = x + ox;
    const int top = y + oy;
    surface.Triangle(Point{left + 30, top + 15}, Point{left + 40, top + 45},
                     Point{left + 20, top + 45}, colour, OutlineColour);
    surface.Ellipse(left + 23, top + 8, left + 37, top + 22, colour, OutlineColour);
}

}  // namespace kopa
