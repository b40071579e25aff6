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
    static constexpr Colour SquareColours[SquareKind::Count] = {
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
    static constexpr int TextColourIndex[SquareKind::Count] = {0, 0, 0, 0, 1, 1, 0, 0};
    static constexpr Colour StubColour = 0x008080C0;

    // Indices into connectors.
    enum : int { Up = 0, Right = 1, Down = 2, Left = 3 };

    // Turns the square into one of the eight kinds with its caption and
    // points; amount is the N of Advance, Back and Rest. Any other kind is
    // ignored. Position, links, connectors and the valid flag stay.
    void SetKind(int newKind, int newAmount);
    void SetPosition(int newX, int newY);
    void ClearConnectors();
    // Stores both links (either may be null) and adds a stub toward each.
    void Link(Square* newNext, Square* newPrev);
    // The linked square in that direction, or this square at an end.
    Square* Neighbour(int towards);
    // Position of the linked square in that direction less the own; (0, 0)
    // at an end or for any other direction.
    Point OffsetTo(int towards) const;
    // Marks this square and both linked ones for repainting.
    void InvalidateNeighbours();
    // The points of a stop here; Advance and Back pay only once.
    int TakePoints();
    void Draw(Surface& surface, int ox, int oy) override;

    int x = 0;
    int y = 0;
    std::string line1;  // Shift-JIS
    std::string line2;  // Shift-JIS
    int twoLines = 0;
    int style = SquareKind::Blank;
    int kind = SquareKind::Blank;
    int amount = 0;
    Square* next = nullptr;
    Square* prev = nullptr;
    int connectors[4] = {0, 0, 0, 0};
    int points = 0;

  private:
    void AddConnectorToward(const Square& other);
};

}  // namespace kopa
