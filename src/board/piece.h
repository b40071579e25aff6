#pragma once

#include "scene/component.h"
#include "scene/tween.h"

namespace kopa {

// The player's marker: a pawn of a triangle with a round head, standing in
// the 60 by 60 box of its square. Its colour shows whether it moves by the
// player's choice or is carried by an Advance or Back square.
class Piece : public Component {
  public:
    // Plain, advancing, going back.
    static constexpr Colour PieceColours[3] = {0x0000FFFF, 0x006060FF, 0x00FF6060};
    static constexpr Colour OutlineColour = 0x00000000;

    // How the piece moves; picks its colour.
    enum class Carry : int { Plain = 0, Advancing = 1, GoingBack = 2 };

    void SetPosition(int newX, int newY);
    // Takes the colour of the carry (its number mod 3) and asks for a repaint.
    void SetColour(Carry carry);
    // Starts a glide by (dx, dy) over that many ticks.
    void MoveBy(int dx, int dy, int ticks);
    // One tick of the glide; true while it still runs, false on its last tick.
    bool StepMove();
    void Draw(Surface& surface, int ox, int oy) override;

    int X() const { return x; }
    int Y() const { return y; }
    Colour Fill() const { return colour; }
    const Tween& TweenX() const { return tweenX; }
    const Tween& TweenY() const { return tweenY; }

  private:
    int x = 0;
    int y = 0;
    Tween tweenX;
    Tween tweenY;
    Colour colour = PieceColours[0];
};

}  // namespace kopa
