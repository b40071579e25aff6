#pragma once

#include "gfx/surface.h"

namespace kopa {

// A surface that draws nothing: for headless drivers, soaks and fuzzing.
// Text widths are a fixed 8 pixels a byte.
class NullSurface : public Surface {
  public:
    void FillRect(int, int, int, int, Colour) override {}
    void Triangle(Point, Point, Point, Colour, Colour) override {}
    void Ellipse(int, int, int, int, Colour, Colour) override {}
    void Line(int, int, int, int, Colour) override {}
    void TextOut(int, int, std::string_view, Colour, Colour) override {}
    void DrawText(int, int, int, int, std::string_view, TextAlign, Colour, Colour,
                  FontId) override {}
    int TextWidth(std::string_view text, FontId) override {
        return static_cast<int>(text.size()) * 8;
    }
    void BlockCopy(int, int, int, int, int, int) override {}
};

}  // namespace kopa
