#pragma once

#include <string>

#include "board/direction.h"
#include "board/square_kind.h"
#include "scene/component.h"

namespace kopa {

// One cell of the race track: a 60 by 60 coloured box inside a 5-pixel black
// border, with a one- or two-line caption. Squares are chained into the track
// by next and prev links, and the links decide the stubs drawn across the
// border toward each linked neighbour.
class Square : public Component {
  public:
    static constexpr int Width = 60;
    static constexpr int Height = 60;

    // Fill colours by style, caption colours through TextColourIndex.
    static constexpr Colour SquareColours[SquareKindCount] = {
        0x00000000,  // black
        0x00FFFFFF,  // white
        0x0000E9FF,  // amber
        0x000000F4,  // red
        0x006060FF,  // light red
        0x00FF6060,  // light blue
        0x000080FF,  // orange
        0x0000F400,  // green
    };
    // White captions on Advance and Back, black on all others.
    static constexpr int TextColourIndex[SquareKindCount] = {0, 0, 0, 0, 1, 1, 0, 0};
    static constexpr Colour StubColour = 0x008080C0;

    // Indices into connectors.
    enum : int { Up = 0, Right = 1, Down = 2, Left = 3 };

    // Turns the square into one of the eight kinds with its caption and
    // points; amount is the N of Advance, Back and Rest. Any other kind is
    // ignored. Position, links, connectors and the valid flag stay.
    void SetKind(SquareKind newKind, int newAmount);
    void SetPosition(int newX, int newY);
    void ClearConnectors();
    // Stores both links (either may be null) and adds a stub toward each.
    void Link(Square* newNext, Square* newPrev);
    // The linked square in that direction, or this square at an end.
    Square* Neighbour(Direction towards);
    // Position of the linked square in that direction less the own; (0, 0)
    // at an end or for a value that is no direction.
    Point OffsetTo(Direction towards) const;
    // Marks this square and both linked ones for repainting.
    void InvalidateNeighbours();
    // The points of a stop here; Advance and Back pay only once.
    int TakePoints();
    void Draw(Surface& surface, int ox, int oy) override;

    int X() const { return x; }
    int Y() const { return y; }
    SquareKind Kind() const { return kind; }
    // The kind whose colours the square is drawn in.
    SquareKind Style() const { return style; }
    int Amount() const { return amount; }
    // What the next stop here pays (negative: costs).
    int Points() const { return points; }
    const std::string& Line1() const { return line1; }
    const std::string& Line2() const { return line2; }
    bool TwoLines() const { return twoLines; }
    const Square* Next() const { return next; }
    const Square* Prev() const { return prev; }
    // Whether a stub is drawn on that side (Up, Right, Down, Left).
    bool Connector(int side) const { return connectors[side]; }

  private:
    void AddConnectorToward(const Square& other);

    int x = 0;
    int y = 0;
    std::string line1;  // Shift-JIS
    std::string line2;  // Shift-JIS
    bool twoLines = false;
    SquareKind style = SquareKind::Blank;
    SquareKind kind = SquareKind::Blank;
    int amount = 0;
    Square* next = nullptr;
    Square* prev = nullptr;
    bool connectors[4] = {false, false, false, false};
    int points = 0;
};

}  // namespace kopa
