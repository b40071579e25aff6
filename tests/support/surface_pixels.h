#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/rect.h"
#include "gfx/surface.h"
#include "pixels/pixel_surface.h"

namespace kopa::test {

// The colour of one logical pixel (its top-left device pixel), as 0x00BBGGRR.
inline Colour At(const PixelSurface& surface, int x, int y) {
    const std::uint32_t p = surface.Pixels()[static_cast<std::size_t>(surface.Device(y)) *
                                                 static_cast<std::size_t>(surface.PixelWidth()) +
                                             static_cast<std::size_t>(surface.Device(x))];
    return Rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The logical pixels of `area`, row by row: two areas alike hold equal lists.
inline std::vector<Colour> Area(const PixelSurface& surface, const Rect& area) {
    std::vector<Colour> pixels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(At(surface, x, y));
    return pixels;
}

// Pixels of `area` of the given colour, leaving out those `except` names.
inline int Count(const PixelSurface& surface, const Rect& area, Colour colour,
                 const std::function<bool(int, int)>& except = nullptr) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((!except || !except(x, y)) && At(surface, x, y) == colour) ++n;
    return n;
}

// The smallest rectangle holding every pixel of `area` of the given colour;
// empty when there is none.
inline Rect Bounds(const PixelSurface& surface, const Rect& area, Colour colour) {
    Rect found;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (At(surface, x, y) != colour) continue;
            if (found.Empty()) {
                found = {x, y, x + 1, y + 1};
                continue;
            }
            found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                     std::max(found.bottom, y + 1)};
        }
    return found;
}

// Whether a copy of `drawn`, drawn whole at `from` and at `to` on two fresh
// surfaces, makes the same picture moved along, inside a box of `width` by
// `height` from its origin, and leaves the fresh surface's black outside it:
// "" when it does, else what differs.
template <class Drawn>
std::string MovedAlike(Drawn drawn, Point from, Point to, int width, int height) {
    PixelSurface first;
    PixelSurface second;
    drawn.Draw(first, from.x, from.y);
    drawn.Draw(second, to.x, to.y);
    const Rect box = Rect::At(from, width, height);
    const Rect moved = Rect::At(to, width, height);
    if (Area(first, box) != Area(second, moved)) return "the two pictures differ";
    const auto inside = [&moved](int x, int y) {
        return x >= moved.left && x < moved.right && y >= moved.top && y < moved.bottom;
    };
    const Rect screen{0, 0, Surface::Width, Surface::VisibleHeight};
    const int outside = screen.Width() * screen.Height() - width * height -
                        Count(second, screen, Rgb(0, 0, 0), inside);
    if (outside != 0) return std::to_string(outside) + " pixels drawn outside the box";
    return "";
}

}  // namespace kopa::test
