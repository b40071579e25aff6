#pragma once

#include <cstdint>

#include "gfx/surface.h"

namespace kopa {

class PixelSurface;

// Draws the game's lines, triangles and ellipses on the pixel surface at its
// scale, by the rules PixelSurface tells, through the surface's Span (so
// within its clip), with no memory of their own. Colours are pixel words.
class ShapePainter {
  public:
    static void Line(PixelSurface& surface, Point from, Point to, std::uint32_t colour);
    static void Triangle(PixelSurface& surface, Point a, Point b, Point c, std::uint32_t fill,
                         std::uint32_t outline);
    static void Ellipse(PixelSurface& surface, int left, int top, int right, int bottom,
                        std::uint32_t fill, std::uint32_t outline);
};

}  // namespace kopa
