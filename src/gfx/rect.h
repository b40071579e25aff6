#pragma once

#include "gfx/surface.h"

namespace kopa {

// A rectangle (left, top)-(right, bottom) of surface pixels, the right and
// bottom edges excluded, as every fill takes it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // The rectangle of that size with its top-left corner at `corner`.
    static constexpr Rect At(Point corner, int width, int height) {
        return {corner.x, corner.y, corner.x + width, corner.y + height};
    }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr bool Empty() const { return right <= left || bottom <= top; }
    // The same rectangle moved by (dx, dy).
    constexpr Rect Moved(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    // The same rectangle shrunk by n on every side.
    constexpr Rect Inset(int n) const { return {left + n, top + n, right - n, bottom - n}; }
    // The hit test of every control: strictly inside on all four sides, so a
    // click on an edge misses.
    constexpr bool StrictlyContains(int x, int y) const {
        return left < x && x < right && top < y && y < bottom;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A solid fill of the whole rectangle.
inline void FillRect(Surface& surface, const Rect& rect, Colour colour) {
    surface.FillRect(rect.left, rect.top, rect.right, rect.bottom, colour);
}

}  // namespace kopa
