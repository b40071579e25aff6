#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/copy_area.h"
#include "gfx/rect.h"
#include "gfx/surface.h"
#include "pixels/quarter_step.h"

namespace kopa {

// The game's surface drawn by the game itself into a plain pixel buffer, with
// no toolkit: 550 by 1600 logical pixels at a scale of q quarters, s = q / 4
// (q from 4 to 16: 1, 1.25, 1.5 ... 4), held as one 32-bit word a device
// pixel row by row, in the order the front end shows without converting
// (PixelOrder). With D(v) = floor(s v) (QuarterStep::DeviceEdge), logical
// pixel (x, y) covers the device columns [D(x), D(x + 1)) and rows
// [D(y), D(y + 1)), its block: at a whole s an s by s square, at 1.5 one or
// two device pixels wide and high by turns. Every call draws in its own
// colours only: no blending, no smoothing.
//
// The shapes, at scale s:
// - FillRect covers exactly the blocks of its logical pixels.
// - Lines and the edges of triangles step along their longer logical axis
//   (the horizontal one when both are alike) one device pixel at a time;
//   across it they are bands that start at the exact position of the line
//   there, rounded down, and are as thick as the logical pixel that device
//   pixel lies in (so at 1.5 one or two device pixels, never blended). The
//   exact position is that of the line through the top-left corners of its
//   two end points' blocks: across a horizontal-ish line from (x0, y0) to
//   (x1, y1), device column u has
//   D(y0) + (u - D(x0)) (D(y1) - D(y0)) / (D(x1) - D(x0)). At scale 1 that
//   is the one-pixel line with the other coordinate rounded down; at scale s
//   the same line drawn at s times the resolution, as thick as one logical
//   pixel, and a horizontal or vertical one covers exactly the blocks of its
//   scale-1 pixels. Neither leaves the blocks of the rectangle its own two
//   end points span.
// - Line: the blocks from the first end point up to the last, that one left
//   out, along the longer axis.
// - Triangle: the three edges as bands, both end points included (so every
//   corner is on the outline), in the outline colour; the fill is every
//   device pixel between the outline's leftmost and rightmost pixel on its
//   row, which for a triangle is the even-odd interior.
// - Ellipse of the box (left, top)-(right, bottom), w = right - left and
//   h = bottom - top: the device pixels of the box's blocks whose centres
//   lie inside the ellipse centred at s (left + w / 2, top + h / 2) with
//   semi-axes s (w / 2 + 3/16) and s (h / 2 + 3/16). The outline is those
//   that are less than one logical pixel from the ellipse's outside straight
//   left, right, up or down: on each device row, the first and the last as
//   many pixels as the logical column at that end of the row's run is wide,
//   and those whose pixel as many rows up or down as their logical row is
//   high lies outside (at scale 1: those with a neighbour outside it). The
//   rest is the fill. The 3/16 of a pixel beyond the inscribed ellipse
//   keeps the game's round shapes (the piece's head, the pips) as they have
//   always looked.
// - BlockCopy gives each target logical pixel the device pixels of its
//   source logical pixel, of the part of both rectangles that lies on the
//   surface: where the two blocks differ in size (at a scale that is not
//   whole, a copy by a distance that is no multiple of four), the smaller
//   one's last row or column stands for the missing one and the larger one's
//   last is left out.
// So at any scale, reduced to one colour per block (the colour most of its
// device pixels have), the picture is that of scale 1 but within one logical
// pixel of slanted and curved edges and inside texts.
//
// The surface takes logical coordinates from -Reach to Reach: a line,
// triangle, ellipse, text or copy with a coordinate beyond is not drawn, and
// neither is one wholly off the surface; a fill takes any coordinates.
//
// The texts, at scale s (TextPainter tells the details):
// - The layout is logical and the same at every scale: each character
//   advances the pen by its advance at the font's own pixel size, so
//   TextWidth does not depend on the scale.
// - The cell, the text's advance by the font's ascent plus descent, covers
//   exactly its blocks in the background colour.
// - The glyphs are the font's own at round(s times its pixel size), hinted
//   and one bit a pixel, never a smaller one enlarged, each with its origin
//   at device pixel (D(pen), D(baseline)) of the logical layout.
// - DrawText draws nothing outside the blocks of its rectangle.
// The glyph table holds both fonts at every step from 4 to 16 quarters. A
// character the table does not hold (none the game draws) is left out, with
// no advance.
//
// Like the Qt surface, every drawing that touches the visible rows 0 to 549
// grows a pending dirty rectangle (logical pixels), and a block copy counts
// only the rows it actually changed. Once made, the surface draws without
// allocating memory.
// How a device pixel's word holds its colour.
enum class PixelOrder {
    Xrgb,  // 0xFFRRGGBB: an RGB32 image, as the window shows it
    Rgba,  // the bytes R, G, B, 255 in memory: a canvas's image data
};

class PixelSurface : public Surface {
  public:
    using Rect = kopa::Rect;

    // The farthest logical coordinate a shape may have.
    static constexpr int Reach = 1 << 20;

    // A scale outside 4 to 16 quarters is taken as the nearest of them.
    explicit PixelSurface(int quarters = QuarterStep::Whole, PixelOrder order = PixelOrder::Xrgb);

    int Quarters() const { return quarters; }
    // The first device column (or row) of logical column (or row) `logical`.
    int Device(int logical) const { return (quarters * logical) >> 2; }
    int PixelWidth() const { return Device(Width); }
    int PixelHeight() const { return Device(Height); }
    // The logical pixel that holds device pixel `device` (a column or a
    // row), and how many device pixels its block is wide (or high).
    int Logical(int device) const;
    int Thickness(int device) const;
    PixelOrder Order() const { return order; }
    const std::uint32_t* Pixels() const { return pixels.data(); }

    // The part of rows 0 to 549 drawn since the last call, in logical pixels
    // (empty when nothing was drawn there), and starts a new one.
    Rect TakeVisibleDirty();
    // The same as the separate areas drawn on (a few at most, none
    // overlapping another: overlapping ones are united until none do; beyond
    // the limit their bounding rectangle), so that a front end copies out no
    // more than was drawn. Either call starts anew. The second form puts
    // them in `areas` and allocates nothing once `areas` has held a few.
    std::vector<Rect> TakeVisibleDirtyAreas();
    void TakeVisibleDirtyAreas(std::vector<Rect>& areas);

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

  private:
    friend class ShapePainter;
    friend class TextPainter;

    // Device pixels, right and bottom edges excluded.
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    // A run of device pixels of one colour (a pixel word), clipped to the
    // current clip: what the drawing rules hand their pixels to. It marks
    // nothing dirty: the calls above do.
    void Span(int x, int y, int length, std::uint32_t word);
    // Rows of device pixels the painters may use for their own counts, each
    // PixelHeight() plus ScratchMargin rows either side.
    static constexpr int ScratchMargin = 8;
    std::vector<int>& ScratchLefts() { return scratchLefts; }
    std::vector<int>& ScratchRights() { return scratchRights; }

    void MarkDirty(Rect area);
    void PaintText(int x, int y, std::string_view text, FontId font, Colour textColour,
                   Colour background, const Rect* clip);
    CopyArea::Changed CopyRows(const CopyArea& copy, int fromRow, int toRow);

    int quarters;
    PixelOrder order;
    std::vector<std::uint32_t> pixels;
    Box clip;  // where Span may write
    Rect visibleDirty;
    static constexpr std::size_t VisibleAreaLimit = 8;
    std::vector<Rect> visibleAreas;
    std::vector<int> scratchLefts;
    std::vector<int> scratchRights;

    // The last block copy and the areas drawn anywhere since it (a few
    // rectangles, beyond the limit their bounding rectangle).
    static constexpr std::size_t DrawnRectLimit = 16;
    CopyArea lastCopy;  // after clipping
    std::vector<Rect> drawnSinceCopy;
};

}  // namespace kopa
