#pragma once

#include <cstdint>
#include <string_view>

namespace kopa {

// A colour as 0x00BBGGRR: blue in bits 16 to 23, green in 8 to 15, red in 0 to 7.
using Colour = std::uint32_t;

constexpr Colour Rgb(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct Point {
    int x = 0;
    int y = 0;
};

enum class FontId {
    Default,  // the user-interface font: proportional Japanese Gothic, 16 pixels
    Title,    // the title font: proportional Japanese Mincho, 40 pixels
};

enum class TextAlign { Left, Centre, Right };

// The persistent drawing surface the game paints into: 550 by 1600 pixels,
// rows 0 to 549 being what the window shows. Every call is stateless and
// names its own colours. Rectangles are (left, top)-(right, bottom) with the
// right and bottom edges excluded. Texts are Shift-JIS (code page 932) bytes.
class Surface {
  public:
    static constexpr int Width = 550;
    static constexpr int Height = 1600;
    static constexpr int VisibleHeight = 550;

    virtual ~Surface() = default;

    // Solid fill of (left, top)-(right, bottom) without outline.
    virtual void FillRect(int left, int top, int right, int bottom, Colour colour) = 0;

    // Filled triangle in the alternate (even-odd) fill mode with a 1-pixel outline.
    virtual void Triangle(Point a, Point b, Point c, Colour fill, Colour outline) = 0;

    // Filled ellipse with a 1-pixel outline, fitted to the box as the Windows
    // Ellipse call fits it: the outline lies inside (left, top)-(right, bottom).
    virtual void Ellipse(int left, int top, int right, int bottom, Colour fill, Colour outline) = 0;

    // 1-pixel line from (x0, y0) to (x1, y1), the end point excluded.
    virtual void Line(int x0, int y0, int x1, int y1, Colour colour) = 0;

    // One line of text in the default font with its top-left corner at (x, y),
    // over an opaque background cell of the text's advance by the font height.
    // Not clipped.
    virtual void TextOut(int x, int y, std::string_view text, Colour textColour,
                         Colour background) = 0;

    // One line of text in the rectangle, aligned as asked horizontally and
    // centred vertically, with an opaque background, clipped to the rectangle.
    virtual void DrawText(int left, int top, int right, int bottom, std::string_view text,
                          TextAlign align, Colour textColour, Colour background,
                          FontId font = FontId::Default) = 0;

    // Advance width of the text in pixels.
    virtual int TextWidth(std::string_view text, FontId font = FontId::Default) = 0;

    // Plain block copy within the surface of width by height pixels from
    // (srcX, srcY) to (dstX, dstY).
    virtual void BlockCopy(int srcX, int srcY, int width, int height, int dstX, int dstY) = 0;
};

}  // namespace kopa
