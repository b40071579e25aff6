#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/copy_area.h"
#include "gfx/rect.h"
#include "gfx/surface.h"

namespace kopa {

// The game's surface drawn by the game itself into a plain pixel buffer, with
// no toolkit: 550 by 1600 logical pixels, each one n by n device pixels at
// scale n, held as one 32-bit word a device pixel row by row, in the order
// the front end shows without converting (PixelOrder). Logical pixel (x, y) is the block of device
// pixels [nx, nx + n) by [ny, ny + n). Every call draws in its own colours only: no blending, no
// smoothing.
//
// The shapes, at scale n:
// - FillRect covers exactly the blocks of its logical pixels.
// - Lines and the edges of triangles step along their longer axis (the
//   horizontal one when both are alike) one device pixel at a time; across
//   it they are bands n device pixels wide that start at the exact position
//   of the line there, rounded down. The exact position is that of the line
//   through the corners of its two end points' blocks scaled by n: across a
//   horizontal-ish line from (x0, y0) to (x1, y1), device column u has
//   n * y0 + (u - n * x0) * (y1 - y0) / (x1 - x0). At scale 1 that is the
//   one-pixel line with the other coordinate rounded down; at scale n the
//   same line drawn at n times the resolution, as thick as one logical
//   pixel, and a horizontal or vertical one covers exactly the blocks of its
//   scale-1 pixels. Neither leaves the blocks of the rectangle its end points
//   span.
// - Line: the blocks from the first end point up to the last, that one left
//   out, along the longer axis.
// - Triangle: the three edges as bands, both end points included (so every
//   corner is on the outline), in the outline colour; the fill is every
//   device pixel between the outline's leftmost and rightmost pixel on its
//   row, which for a triangle is the even-odd interior.
// - Ellipse of the box (left, top)-(right, bottom), w = right - left and
//   h = bottom - top: the device pixels of the box's blocks whose centres
//   lie inside the ellipse centred in the box with semi-axes n (w / 2 + 3/16)
//   and n (h / 2 + 3/16). The outline is those that are less than n device
//   pixels from the ellipse's outside straight left, right, up or down (at
//   scale 1: those with a neighbour outside it); the rest is the fill. The
//   3/16 of a pixel beyond the inscribed ellipse keeps the game's round
//   shapes (the piece's head, the pips) as they have always looked.
// - BlockCopy copies whole blocks, of the part of both rectangles that lies
//   on the surface.
// So at scale n, reduced to one colour per block (the colour most of its
// pixels have), the picture is that of scale 1 but beside slanted and curved
// edges and inside texts.
//
// The texts, at scale n (TextPainter tells the details):
// - The layout is logical and the same at every scale: each character
//   advances the pen by its advance at the font's own pixel size, so
//   TextWidth does not depend on the scale.
// - The cell, the text's advance by the font's ascent plus descent, covers
//   exactly its blocks in the background colour.
// - The glyphs are the font's own at n times its pixel size, hinted and one
//   bit a pixel, never a smaller one enlarged, each with its origin at device
//   pixel (n * pen, n * baseline) of the logical layout.
// - DrawText draws nothing outside the blocks of its rectangle.
// The glyph table holds both fonts at the scales 1 to glyphs::ScaleCount, so
// those are the scales there are: any other is taken as the nearest of them.
// A character the table does not hold (none the game draws) is left out,
// with no advance.
//
// Like the Qt surface, every drawing that touches the visible rows 0 to 549
// grows a pending dirty rectangle (logical pixels), and a block copy counts
// only the rows it actually changed.
// How a device pixel's word holds its colour.
enum class PixelOrder {
    Xrgb,  // 0xFFRRGGBB: an RGB32 image, as the window shows it
    Rgba,  // the bytes R, G, B, 255 in memory: a canvas's image data
};

class PixelSurface : public Surface {
  public:
    using Rect = kopa::Rect;

    explicit PixelSurface(int scale = 1, PixelOrder order = PixelOrder::Xrgb);

    int Scale() const { return scale; }
    int PixelWidth() const { return Width * scale; }
    int PixelHeight() const { return Height * scale; }
    PixelOrder Order() const { return order; }
    const std::uint32_t* Pixels() const { return pixels.data(); }

    // The part of rows 0 to 549 drawn since the last call, in logical pixels
    // (empty when nothing was drawn there), and starts a new one.
    Rect TakeVisibleDirty();
    // The same as the separate areas drawn on (a few at most, overlapping
    // ones united; beyond the limit their bounding rectangle), so that a
    // front end copies out no more than was drawn. Either call starts anew.
    std::vector<Rect> TakeVisibleDirtyAreas();

    void FillRect(int left, int top, int right, int bottom, Colour colour) override;
    void Triangle(Point a, Point b, Point c, Colour fill, Colour outline) override;
    void Ellipse(int left, int top, int right, int bottom, Colour fill, Colour outline) override;
    void Line(int x0, int y0, int x1, int y1, Colour colour) override;
    void TextOut(int x, int y, std::string_view text, Colour textColour,
                 Colour background) override;
    void DrawText(int left, int top, int right, int bottom, std::string_view text, TextAlign align,
                  Colour textColour, Colour background, FontId font = FontId::Default) override;
    int TextWidth(std::string_view text, FontId font = FontId::Default) override;
    void BlockCopy(int srcX, int srcY, int width, int height, int dstX, int dstY) override;

    // A colour as this surface's pixel word.
    std::uint32_t Word(Colour colour) const;
    // A run of device pixels of one colour (a pixel word), clipped to
    // the current clip: what the drawing rules hand their pixels to.
    void Span(int x, int y, int length, std::uint32_t word);

  private:
    // Device pixels, right and bottom edges excluded.
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    void MarkDirty(Rect area);
    void PaintText(int x, int y, std::string_view text, FontId font, Colour textColour,
                   Colour background, const Rect* clip);

    int scale;
    PixelOrder order;
    std::vector<std::uint32_t> pixels;
    Box clip;  // where Span may write
    Rect visibleDirty;
    static constexpr std::size_t VisibleAreaLimit = 8;
    std::vector<Rect> visibleAreas;

    // The last block copy and the areas drawn anywhere since it (a few
    // rectangles, beyond the limit their bounding rectangle).
    static constexpr std::size_t DrawnRectLimit = 16;
    CopyArea lastCopy;  // after clipping
    std::vector<Rect> drawnSinceCopy;
};

}  // namespace kopa
