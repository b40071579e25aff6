#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/rect.h"
#include "gfx/surface.h"

namespace kopa {

class PixelSurface;

// Lays out and draws the game's texts on the pixel surface from the glyph
// table, at the surface's scale.
//
// A text's layout is logical and the same at every scale: each character
// advances the pen by its advance in logical pixels (the font's hinted
// advance at its own pixel size), and the text's cell, advance by ascent plus
// descent, covers exactly its logical pixels' blocks. At s = q / 4 the glyphs
// are the font's own at round(s times its pixel size), hinted and one bit a
// pixel (never a smaller glyph enlarged), placed on the logical pen and
// baseline: a glyph's origin sits at device pixel (D(pen), D(top + ascent)),
// D(v) = floor(s v), and its image at the offsets the font gives for that
// size. So the larger glyphs keep their
// places in the line and may differ from the scale 1 glyph enlarged by a
// pixel or two where the font's hinting at the larger size decides so.
// Characters that the table does not hold (none that the game draws) are left
// out, with no advance.
class TextPainter {
  public:
    // The text's advance in logical pixels.
    static int Width(std::string_view text, FontId font);
    // The height of the font's line (its ascent and descent), logical pixels.
    static int LineHeight(FontId font);

    // Draws the text with its cell's top-left corner at logical (x, y): the
    // cell in `background`, then the glyphs in `ink` (0xFFRRGGBB words),
    // through the surface's Span, so within its current clip. Returns the
    // logical pixels drawn on, the cell and every glyph's ink rounded
    // outwards to whole logical pixels, before the clip.
    static Rect Paint(PixelSurface& surface, int x, int y, std::string_view text, FontId font,
                      std::uint32_t ink, std::uint32_t background);
};

}  // namespace kopa
