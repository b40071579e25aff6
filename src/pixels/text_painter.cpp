/*
 * Measures and draws CP932 text from a table of glyphs. Each character is decoded, looked up in
 * its face and moves a logical pen by its advance. Width and Paint use the same sum, so the
 * painted cell is as wide as the measured text. Paint fills the cell first, then decodes the text
 * again and draws each glyph's runs over it, gathering the bounds of the ink for the rectangle it
 * returns.
 */
#include "pixels/text_painter.h"

#include <algorithm>
#include <climits>

#include "pixels/cp932_decoder.h"
#include "pixels/glyph_data.h"
#include "pixels/glyph_steps.h"
#include "pixels/pixel_surface.h"

namespace kopa {

namespace {

const glyphs::Face& FaceOf(FontId font) {
    return glyphs::Faces[font == FontId::Title ? 1 : 0];
}

// The face's glyphs must be sorted by code for this binary search. Null means the face lacks the
// character, and both callers then skip it without an advance.
const glyphs::Glyph* FindGlyph(const glyphs::Face& face, char32_t code) {
    const glyphs::Glyph* end = face.glyphs + face.count;
    const auto* found = std::lower_bound(
        face.glyphs, end, code, [](const glyphs::Glyph& g, char32_t v) { return g.code < v; });
    return found != end && found->code == code ? found : nullptr;
}

int Advance(const glyphs::Face& face, std::string_view text) {
    int advance = 0;
    // Next moves `at` past the character it decodes; nothing else advances the loop.
    for (std::size_t at = 0; at < text.size();)
        if (const glyphs::Glyph* glyph = FindGlyph(face, Cp932Decoder::Next(text, at)))
            advance += glyph->advance;
    return advance;
}

// The device pixels a glyph's runs cover, grown as they are drawn.
struct InkBounds {
    // The reversed extremes let the first run set every edge, and keep Empty true until a run has
    // some length.
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;

    // Right and bottom are exclusive: a run of 3 at (5, 2) gives 5, 2, 8, 3.
    void Add(int x, int y, int length) {
        left = std::min(left, x);
        right = std::max(right, x + length);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
    bool Empty() const { return right <= left; }
};

}  // namespace

int TextPainter::Width(std::string_view text, FontId font) {
    return Advance(FaceOf(font), text);
}

int TextPainter::LineHeight(FontId font) {
    const glyphs::Face& face = FaceOf(font);
    return face.ascent + face.descent;
}

Rect TextPainter::Paint(PixelSurface& surface, int x, int y, std::string_view text, FontId font,
                        std::uint32_t ink, std::uint32_t background) {
    const glyphs::Face& face = FaceOf(font);
    const Rect cell{x, y, x + Advance(face, text), y + face.ascent + face.descent};
    const int cellLeft = surface.Device(cell.left);
    // The difference of two scaled edges, not a scaled width, so neighbouring cells meet exactly.
    // At scale 5/4 a cell 2 wide covers 2 device pixels from x = 1 (1 to 3) but 3 from x = 3 (3 to
    // 6).
    const int cellWidth = surface.Device(cell.right) - cellLeft;
    const int cellBottom = std::min(surface.Device(cell.bottom), surface.PixelHeight());
    for (int row = std::max(surface.Device(cell.top), 0); row < cellBottom; ++row)
        surface.Span(cellLeft, row, cellWidth, background);

    // A step whose images are not loaded yet draws the cells alone.
    const glyphs::StepImages* images = GlyphSteps::At(surface.Quarters());
    if (images == nullptr) return cell;
    const int faceIndex = &face == &glyphs::Faces[1] ? 1 : 0;
    const int baseline = surface.Device(y + face.ascent);
    InkBounds drawn;
    int pen = x;
    for (std::size_t character = 0; character < text.size();) {
        const glyphs::Glyph* glyph = FindGlyph(face, Cp932Decoder::Next(text, character));
        if (glyph == nullptr) continue;
        // The glyph's index in the face also picks its bitmap, so both tables must keep the same
        // order.
        const glyphs::Bitmap& bitmap = images->bitmaps[faceIndex][glyph - face.glyphs];
        // The pen stays logical and is scaled afresh for each glyph, so rounding does not add up
        // along the line.
        const int left = surface.Device(pen) + bitmap.left;
        const std::uint8_t* next = images->runs[faceIndex] + bitmap.runs;
        const std::uint8_t* above = next;  // the runs of the row above
        for (int row = 0; row < bitmap.height; ++row) {
            const int gy = baseline - bitmap.top + row;
            // A repeat leaves `above` alone, so several in a row reuse the last row spelled out. A
            // glyph's first row must therefore spell out its runs.
            if (*next == glyphs::SameRow) {
                ++next;
            } else {
                above = next;
                // A count byte, then two bytes a run: a row of 2 runs takes 5 bytes.
                next += 1 + 2 * *next;
            }
            const std::uint8_t* run = above;
            int at = left;
            for (int count = *run++; count > 0; --count) {
                // Each skip counts from the end of the run before. With `left` at 10, the bytes 2,
                // 3, 4, 1, 2 draw pixels 13 to 16 and 18 to 19.
                at += *run++;
                const int length = *run++;
                surface.Span(at, gy, length, ink);
                drawn.Add(at, gy, length);
                at += length;
            }
        }
        pen += glyph->advance;
    }
    // Without ink, as for an empty text, the bounds still hold their extremes and must not be
    // converted.
    if (drawn.Empty()) return cell;
    // The logical pixels that hold the ink's first and last device pixels.
    return {std::min(cell.left, surface.Logical(drawn.left)),
            std::min(cell.top, surface.Logical(drawn.top)),
            std::max(cell.right, surface.Logical(drawn.right - 1) + 1),
            std::max(cell.bottom, surface.Logical(drawn.bottom - 1) + 1)};
}

}  // namespace kopa
