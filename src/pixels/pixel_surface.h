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
// scale n, held as 0xFFRRGGBB words row by row (the layout of an RGB32
// image). It draws every call with exactly the pixels the desktop's Qt
// surface gives at the same scale: its fills, lines, triangles and ellipses
// follow the rasterisation rules of Qt's aliased painting, and its texts come
// from glyph bitmaps made from the same fonts when the program is built.
//
// Texts come from the glyph table, which holds both fonts at the scales 1 to
// glyphs::ScaleCount, so those are the scales there are: any other is taken
// as the nearest of them. How a text is laid out and where its glyphs sit at
// scale n is told by TextPainter. A character the table does not hold (none
// the game draws) is left out, with no advance.
//
// Like the Qt surface, every drawing that touches the visible rows 0 to 549
// grows a pending dirty rectangle (logical pixels), and a block copy counts
// only the rows it actually changed.
class PixelSurface : public Surface {
  public:
    using Rect = kopa::Rect;

    explicit PixelSurface(int scale = 1);

    int Scale() const { return scale; }
    int PixelWidth() const { return Width * scale; }
    int PixelHeight() const { return Height * scale; }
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

    // A run of device pixels of one colour (a 0xFFRRGGBB word), clipped to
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
