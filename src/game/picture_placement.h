#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "gfx/rect.h"
#include "gfx/surface.h"

namespace kopa {

// Where the session's picture lies in a front end's view, and the sums
// between the view's coordinates and the picture's device pixels, at any
// device pixel ratio. A toolkit measures in units of its own: a unit is
// `ratio` device pixels (Qt's logical pixels at the window's ratio; Win32's
// device pixels, ratio 1). The view's corner lies `origin` units from the
// window's corner, and the picture's first device pixel is the window's
// device pixel nearest to it, so that one surface pixel is one screen pixel
// whatever the ratio. Every area and press below is in the view's units,
// counted from the view's corner; every device pixel from the picture's.
class PicturePlacement {
  public:
    // The picture at `quarters`, in a view at (originX, originY) units of a
    // window of `ratio` device pixels a unit.
    explicit PicturePlacement(int quarters, double ratio = 1, double originX = 0,
                              double originY = 0);

    // The picture's first device pixel, in the window's device pixels.
    Point Corner() const { return corner; }
    // The picture's first device pixel from the view's own corner, in device
    // pixels (less than a half either way; 0 where the corner is whole).
    double OffsetX() const { return offsetX; }
    double OffsetY() const { return offsetY; }
    // The visible picture's size in device pixels.
    int Width() const { return width; }
    int Height() const { return height; }

    // The device pixel of the picture under a press at (x, y) units, as the
    // toolkit has it unrounded: the one whose area holds it. A position a
    // toolkit divided by the ratio comes back a hair off its whole device
    // pixel, which counts as on it.
    Point PressAt(double x, double y) const;
    // The device pixels that show the picture's logical area `area`, clipped
    // to the visible picture (empty when nothing of it is visible).
    Rect DeviceArea(const Rect& area) const;
    // The view's whole units that cover those device pixels, rounded
    // outwards: what a toolkit that repaints in units repaints for `area`.
    Rect ViewArea(const Rect& area) const;

    // What a paint of the view's area `units` (right and bottom excluded)
    // covers: the device pixels it touches with one more all round (the
    // toolkit clips them to what the area covers), split into the part that
    // is the picture's and up to four parts beyond it, which are black.
    struct Paint {
        Rect shown;
        std::array<Rect, 4> parts{};
        std::size_t partsBeyond = 0;
        std::span<const Rect> Beyond() const { return {parts.data(), partsBeyond}; }
    };
    Paint PaintOf(const Rect& units) const;

  private:
    int quarters;
    double ratio;
    double originX;
    double originY;
    Point corner;
    double offsetX;
    double offsetY;
    int width;
    int height;
};

}  // namespace kopa
