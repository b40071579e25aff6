/*
 * Gives a track square its kind, its links and its picture. SetKind fixes caption, amount and
 * points together; Link chains the square to its neighbours and derives the border stubs from
 * their positions; Draw then paints from this stored state alone. The order matters: a square and
 * its neighbours need their positions before Link runs. Neighbour and OffsetTo follow the same
 * links, one giving the square to step to, the other the distance to glide.
 */
#include "board/square.h"

#include <string>

namespace kopa {

namespace {

// Captions, Shift-JIS.
constexpr const char* StartLine1 = "\x82\xD3\x82\xE8";        // ふり
constexpr const char* StartLine2 = "\x82\xBE\x82\xB5";        // だし
constexpr const char* GoalLine = "\x82\xA0\x82\xAA\x82\xE8";  // あがり
constexpr const char* CounterTsu = "\x82\xC2";                // つ
constexpr const char* AdvanceLine2 = "\x90\x69\x82\xDE";      // 進む
constexpr const char* BackLine2 = "\x96\xDF\x82\xE9";         // 戻る
constexpr const char* CounterKai = "\x89\xF1";                // 回
constexpr const char* RestLine2 = "\x8B\x78\x82\xDD";         // 休み
constexpr const char* KnockOutLine = "\x91\xDE\x8F\xEA";      // 退場

constexpr Colour Black = 0x00000000;

}  // namespace

void Square::SetKind(SquareKind newKind, int newAmount) {
    switch (newKind) {
        case SquareKind::Void:
            points = 0;
            break;
        case SquareKind::Blank:
            line1.clear();
            line2.clear();
            points = -2;
            break;
        case SquareKind::Start:
            line1 = StartLine1;
            line2 = StartLine2;
            twoLines = true;
            points = 0;
            break;
        case SquareKind::Goal:
            line1 = GoalLine;
            twoLines = false;
            points = 0;
            break;
        // Points follow from the amount: an Advance of 3 pays 6, a Back of 3 pays 3 and a Rest of
        // 3 costs 6.
        case SquareKind::Advance:
            line1 = std::to_string(newAmount) + CounterTsu;
            line2 = AdvanceLine2;
            twoLines = true;
            amount = newAmount;
            points = 2 * newAmount;
            break;
        case SquareKind::Back:
            line1 = std::to_string(newAmount) + CounterTsu;
            line2 = BackLine2;
            twoLines = true;
            amount = newAmount;
            points = newAmount;
            break;
        case SquareKind::Rest:
            line1 = std::to_string(newAmount) + CounterKai;
            line2 = RestLine2;
            twoLines = true;
            amount = newAmount;
            points = -2 * newAmount;
            break;
        case SquareKind::KnockOut:
            line1 = KnockOutLine;
            twoLines = false;
            points = 0;
            break;
        default:
            // Returning here keeps the old kind and style, so an unknown number never becomes an
            // index into the colour tables that Draw reads.
            return;
    }
    kind = newKind;
    style = newKind;
}

void Square::SetPosition(int newX, int newY) {
    x = newX;
    y = newY;
}

void Square::ClearConnectors() {
    for (bool& flag : connectors) flag = false;
}

// Stubs are only added, never removed, so a square that gets new links keeps its old stubs unless
// ClearConnectors runs first.
void Square::Link(Square* newNext, Square* newPrev) {
    next = newNext;
    prev = newPrev;
    if (next != nullptr) AddConnectorToward(*next);
    if (prev != nullptr) AddConnectorToward(*prev);
}

// The horizontal test comes first, so a square both right and below gets only a Right stub. Equal
// positions add none.
void Square::AddConnectorToward(const Square& other) {
    if (other.x > x)
        connectors[Right] = true;
    else if (other.x < x)
        connectors[Left] = true;
    else if (other.y > y)
        connectors[Down] = true;
    else if (other.y < y)
        connectors[Up] = true;
}

Square* Square::Neighbour(Direction towards) {
    // Goes by parity, so every even number means next; OffsetTo accepts only the two named values.
    Square* linked = static_cast<int>(towards) % 2 == 0 ? next : prev;
    return linked != nullptr ? linked : this;
}

Point Square::OffsetTo(Direction towards) const {
    const Square* linked = nullptr;
    if (towards == Direction::Forward)
        linked = next;
    else if (towards == Direction::Backward)
        linked = prev;
    if (linked == nullptr) return Point{0, 0};
    return Point{linked->x - x, linked->y - y};
}

void Square::InvalidateNeighbours() {
    if (next != nullptr) next->Invalidate();
    if (prev != nullptr) prev->Invalidate();
    Invalidate();
}

int Square::TakePoints() {
    const int paid = points;
    // The value is copied before it is cleared: the first stop on an Advance of 3 returns 6, later
    // ones 0, until SetKind sets the points anew.
    if (kind == SquareKind::Advance || kind == SquareKind::Back) points = 0;
    return paid;
}

void Square::Draw(Surface& surface, int ox, int oy) {
    const int left = x + ox;
    const int top = y + oy;
    const Colour fill = SquareColours[static_cast<int>(style)];

    // The black box is 70 by 70, the same as the board's cell pitch, so borders of grid neighbours
    // touch and their facing stubs join into one 10-pixel bridge. It must be painted before the
    // fill and the stubs, which it would otherwise cover.
    surface.FillRect(left - 5, top - 5, left + Width + 5, top + Height + 5, Black);
    surface.FillRect(left, top, left + Width, top + Height, fill);

    // Stubs run from 20 to 40 along the side, across the 5-pixel border.
    if (connectors[Up]) surface.FillRect(left + 20, top - 5, left + 40, top, StubColour);
    if (connectors[Right])
        surface.FillRect(left + Width, top + 20, left + Width + 5, top + 40, StubColour);
    if (connectors[Down])
        surface.FillRect(left + 20, top + Height, left + 40, top + Height + 5, StubColour);
    if (connectors[Left]) surface.FillRect(left - 5, top + 20, left, top + 40, StubColour);

    // The fill goes by style but the caption colour by kind; SetKind keeps the two equal.
    const Colour text = SquareColours[TextColourIndex[static_cast<int>(kind)]];
    if (!twoLines) {
        surface.DrawText(left, top, left + Width, top + Height, line1, TextAlign::Centre, text,
                         fill);
    } else {
        surface.DrawText(left, top + 10, left + Width, top + Height / 2, line1, TextAlign::Centre,
                         text, fill);
        surface.DrawText(left, top + Height / 2, left + Width, top + Height - 10, line2,
                         TextAlign::Centre, text, fill);
    }
}

}  // namespace kopa
