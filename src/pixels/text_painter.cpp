/*
 * Measures and draws lines of text from run-length glyph tables. Paint fills the text's cell with
 * the background, then walks a logical pen along the decoded characters and sends each glyph's
 * runs, taken from the bitmap for the surface's scale, to the surface. Measuring, cell and pen add
 * the same advances and skip the same unknown characters, so Width agrees with what Paint draws.
 */
#include "pixels/text_painter.h"

#include <algorithm>
#include <climits>

#include "pixels/cp932_decoder.h"
#include "pixels/glyph_data.h"
#include "pixels/pixel_surface.h"

namespace kopa {

namespace {

const glyphs::Face& FaceOf(FontId font) {
    return glyphs::Faces[font == FontId::Title ? 1 : 0];
}

// Binary search, so a face's glyphs have to be sorted by ascending code. The first code not below
// the wanted one may be another character's, hence the second check.
const glyphs::Glyph* FindGlyph(const glyphs::Face& face, char32_t code) {
    const glyphs::Glyph* end = face.glyphs + face.count;
    const auto* found = std::lower_bound(
        face.glyphs, end, code, [](const glyphs::Glyph& g, char32_t v) { return g.code < v; });
    return found != end && found->code == code ? found : nullptr;
}

int Advance(const glyphs::Face& face, const std::u32string& characters) {
    int advance = 0;
    for (const char32_t c : characters)
        if (const glyphs::Glyph* glyph = FindGlyph(face, c)) advance += glyph->advance;
    return advance;
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The device pixels a glyph's runs cover, grown as they are drawn.
struct InkBounds {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;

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
    return Advance(FaceOf(font), Cp932Decoder::Decode(text));
}

int TextPainter::LineHeight(FontId font) {
    const glyphs::Face& face = FaceOf(font);
    return face.ascent + face.descent;
}

Rect TextPainter::Paint(PixelSurface& surface, int x, int y, std::string_view text, FontId font,
                        std::uint32_t ink, std::uint32_t background) {
    const glyphs::Face& face = FaceOf(font);
    const std::u32string characters = Cp932Decoder::Decode(text);
    const int n = surface.Scale();
    const Rect cell{x, y, x + Advance(face, characters), y + face.ascent + face.descent};
    for (int row = cell.top * n; row < cell.bottom * n; ++row)
        surface.Span(cell.left * n, row, cell.Width() * n, background);

    const int slot = std::clamp(n, 1, glyphs::ScaleCount) - 1;
    const int baseline = (y + face.ascent) * n;
    InkBounds drawn;
    int pen = x;
    for (const char32_t c : characters) {
        const glyphs::Glyph* glyph = FindGlyph(face, c);
        if (glyph == nullptr) continue;
        const glyphs::Bitmap& bitmap = glyph->bitmaps[slot];
        const int left = pen * n + bitmap.left;
        const std::uint8_t* next = face.runs + bitmap.runs;
        const std::uint8_t* above = next;  // the runs of the row above
        for (int row = 0; row < bitmap.height; ++row) {
            const int gy = baseline - bitmap.top + row;
            if (*next == glyphs::SameRow) {
                ++next;
            } else {
                // A row is a run count and that many pairs of skip and length, so a count of 2
                // takes 1 + 2 * 2 = 5 bytes. A bitmap's first row has to be spelled out, as
                // SameRow would have no earlier row to repeat.
                above = next;
                next += 1 + 2 * *next;
            }
            const std::uint8_t* run = above;
            int at = left;
            for (int count = *run++; count > 0; --count) {
                // Skips count from the end of the previous run: pairs (1, 3) and (2, 1) fill left
                // + 1 to left + 3, then left + 6.
                at += *run++;
                const int length = *run++;
                surface.Span(at, gy, length, ink);
                drawn.Add(at, gy, length);
                at += length;
            }
        }
        pen += glyph->advance;
    }
    // Without ink the bounds still hold their starting extremes, and negating INT_MIN below would
    // overflow.
    if (drawn.Empty()) return cell;
    // Negating around FloorDiv rounds up: a right edge of 9 at scale 4 gives 3.
    return {std::min(cell.left, FloorDiv(drawn.left, n)),
            std::min(cell.top, FloorDiv(drawn.top, n)),
            std::max(cell.right, -FloorDiv(-drawn.right, n)),
            std::max(cell.bottom, -FloorDiv(-drawn.bottom, n))};
}

}  // namespace kopa
