/*
 * Draws shapes, texts and block copies into one buffer of device-pixel words, while callers speak
 * in logical pixels. A drawing call turns its colours into words, has the pixels written by
 * FillWords, Span or CopyRows, and then reports the logical rectangle it touched to MarkDirty.
 * MarkDirty feeds two records: the visible areas, which a front end takes and thereby empties, and
 * the areas drawn since the last block copy, from which BlockCopy works out the rows it must
 * compare. New drawing code must report its area too, or both records go stale.
 */
#include "pixels/pixel_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "pixels/glyph_data.h"
#include "pixels/shape_painter.h"
#include "pixels/text_painter.h"

namespace kopa {

namespace {

constexpr PixelSurface::Rect VisibleArea{0, 0, Surface::Width, Surface::VisibleHeight};

// When the two do not overlap, an edge comes out at or past its opposite one; MarkDirty and
// BlockCopy ask Empty() before they use such a result.
PixelSurface::Rect Intersect(const PixelSurface::Rect& a, const PixelSurface::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// An empty rectangle is passed over, so that its coordinates do not stretch the union.
PixelSurface::Rect Unite(const PixelSurface::Rect& a, const PixelSurface::Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// `count` words of one value, written a block of eight at a time.
void FillWords(std::uint32_t* at, int count, std::uint32_t word) {
    std::uint32_t block[8];
    std::fill(std::begin(block), std::end(block), word);
    int i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(at + i, block, sizeof block);
    for (; i < count; ++i) at[i] = word;
}

}  // namespace

// The buffer and the clip are sized from the clamped scale, so scale has to stay declared before
// them. The surface starts opaque black with its whole visible area pending, so the first take
// returns all of it.
PixelSurface::PixelSurface(int pixelScale, PixelOrder pixelOrder)
    : scale(std::clamp(pixelScale, 1, glyphs::ScaleCount)),
      order(pixelOrder),
      pixels(static_cast<std::size_t>(Width) * this->scale * Height * this->scale, 0xFF000000u),
      clip{0, 0, Width * this->scale, Height * this->scale},
      visibleDirty(VisibleArea),
      visibleAreas{VisibleArea} {}

std::uint32_t PixelSurface::Word(Colour colour) const {
    // A Colour is 0x00BBGGRR: on a little-endian machine its bytes are
    // already R, G, B in memory.
    if (order == PixelOrder::Rgba) return 0xFF000000u | (colour & 0xFFFFFFu);
    // For 0x00112233 this gives r = 0x33, g = 0x22 and b = 0x11, hence the word 0xFF332211; the
    // Rgba order keeps 0xFF112233.
    const std::uint32_t r = colour & 0xFF;
    const std::uint32_t g = (colour >> 8) & 0xFF;
    const std::uint32_t b = (colour >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

PixelSurface::Rect PixelSurface::TakeVisibleDirty() {
    const Rect dirty = visibleDirty;
    visibleDirty = Rect();
    visibleAreas.clear();
    return dirty;
}

std::vector<PixelSurface::Rect> PixelSurface::TakeVisibleDirtyAreas() {
    std::vector<Rect> areas;
    // The swap empties the held areas; the bounding rectangle has to go with them, or the next
    // union would still contain what was taken here.
    areas.swap(visibleAreas);
    visibleDirty = Rect();
    return areas;
}

void PixelSurface::MarkDirty(Rect area) {
    const Rect visible = Intersect(area, VisibleArea);
    if (!visible.Empty()) {
        visibleDirty = Unite(visibleDirty, visible);
        // United with every area it overlaps; past the limit, one area.
        Rect joined = visible;
        // `joined` grows as areas are taken in, so a later held area is tested against the grown
        // rectangle. It is captured by reference because the algorithm may copy the predicate.
        std::erase_if(visibleAreas, [&joined](const Rect& held) {
            if (Intersect(held, joined).Empty()) return false;
            joined = Unite(held, joined);
            return true;
        });
        visibleAreas.push_back(joined);
        // visibleDirty already includes the new area, so it can stand for all of them when a ninth
        // is added.
        if (visibleAreas.size() > VisibleAreaLimit) visibleAreas.assign(1, visibleDirty);
    }
    // Recorded for hidden rows too, since a block copy may read or write them. The extra pixel on
    // each side only makes BlockCopy compare more rows than it must.
    const Rect margin{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
    if (drawnSinceCopy.size() < DrawnRectLimit) {
        drawnSinceCopy.push_back(margin);
    } else {
        Rect all = margin;
        for (const Rect& r : drawnSinceCopy) all = Unite(all, r);
        drawnSinceCopy.assign(1, all);
    }
}

// Takes device pixels. The clip lies within the buffer, so whatever position and length a drawing
// rule passes, nothing is written outside it.
void PixelSurface::Span(int x, int y, int length, std::uint32_t word) {
    if (y < clip.top || y >= clip.bottom) return;
    const int from = std::max(x, clip.left);
    const int to = std::min(x + length, clip.right);
    if (to <= from) return;
    FillWords(pixels.data() + static_cast<std::size_t>(y) * PixelWidth() + from, to - from, word);
}

void PixelSurface::FillRect(int left, int top, int right, int bottom, Colour colour) {
    if (right <= left || bottom <= top) return;
    const std::uint32_t word = Word(colour);
    const int n = scale;
    // Bounded by the buffer here, as FillWords knows no clip. At scale 2, columns 10 to 12 become
    // the device columns 20 to 23.
    const int from = std::max(left * n, 0);
    const int to = std::min(right * n, PixelWidth());
    const int first = std::max(top * n, 0);
    const int last = std::min(bottom * n, PixelHeight());
    if (from < to && first < last) {
        if (from == 0 && to == PixelWidth()) {
            // Whole rows are one run.
            FillWords(pixels.data() + static_cast<std::size_t>(first) * PixelWidth(),
                      (last - first) * PixelWidth(), word);
        } else {
            for (int y = first; y < last; ++y)
                FillWords(pixels.data() + static_cast<std::size_t>(y) * PixelWidth() + from,
                          to - from, word);
        }
    }
    MarkDirty({left, top, right, bottom});
}

void PixelSurface::Triangle(Point a, Point b, Point c, Colour fill, Colour outline) {
    ShapePainter::Triangle(*this, a, b, c, Word(fill), Word(outline));
    const int left = std::min({a.x, b.x, c.x});
    const int top = std::min({a.y, b.y, c.y});
    const int right = std::max({a.x, b.x, c.x});
    const int bottom = std::max({a.y, b.y, c.y});
    // The corners are pixels that are drawn, while a Rect leaves out its right and bottom edges,
    // hence the added one.
    MarkDirty({left, top, right + 1, bottom + 1});
}

void PixelSurface::Ellipse(int left, int top, int right, int bottom, Colour fill, Colour outline) {
    if (right <= left || bottom <= top) return;
    ShapePainter::Ellipse(*this, left, top, right, bottom, Word(fill), Word(outline));
    MarkDirty({left, top, right, bottom});
}

void PixelSurface::Line(int x0, int y0, int x1, int y1, Colour colour) {
    if (x0 == x1 && y0 == y1) return;  // the end point is left out, so nothing is left
    ShapePainter::Line(*this, {x0, y0}, {x1, y1}, Word(colour));
    MarkDirty({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1});
}

void PixelSurface::PaintText(int x, int y, std::string_view text, FontId font, Colour textColour,
                             Colour background, const Rect* clipTo) {
    const int n = scale;
    const Box whole{0, 0, PixelWidth(), PixelHeight()};
    if (clipTo != nullptr)
        clip = {std::max(0, clipTo->left * n), std::max(0, clipTo->top * n),
                std::min(whole.right, clipTo->right * n),
                std::min(whole.bottom, clipTo->bottom * n)};
    const Rect touched =
        TextPainter::Paint(*this, x, y, text, font, Word(textColour), Word(background));
    // The clip holds for this one text; shapes draw through Span as well and would be cut off if
    // it stayed.
    clip = whole;
    MarkDirty(clipTo != nullptr ? Intersect(touched, *clipTo) : touched);
}

void PixelSurface::TextOut(int x, int y, std::string_view text, Colour textColour,
                           Colour background) {
    if (text.empty()) return;
    PaintText(x, y, text, FontId::Default, textColour, background, nullptr);
}

void PixelSurface::DrawText(int left, int top, int right, int bottom, std::string_view text,
                            TextAlign align, Colour textColour, Colour background, FontId font) {
    if (text.empty() || right <= left || bottom <= top) return;
    const int advance = TextPainter::Width(text, font);
    const int width = right - left;
    int x = left;
    // In a box 100 wide, a text of 30 starts 35 from the left. A text wider than the box starts
    // left of it and is cut by the clip.
    if (align == TextAlign::Centre) x = left + (width - advance) / 2;
    if (align == TextAlign::Right) x = right - advance;
    const int y = top + (bottom - top - TextPainter::LineHeight(font)) / 2;
    const Rect box{left, top, right, bottom};
    PaintText(x, y, text, font, textColour, background, &box);
}

int PixelSurface::TextWidth(std::string_view text, FontId font) {
    if (text.empty()) return 0;
    return TextPainter::Width(text, font);
}

void PixelSurface::BlockCopy(int srcX, int srcY, int width, int height, int dstX, int dstY) {
    CopyArea copy{srcX, srcY, width, height, dstX, dstY};
    if (!copy.Clip(Width, Height)) return;

    // Rows that already hold what they would receive are left alone. When the
    // last copy was this same one, between areas that do not overlap, only
    // the rows drawn on since, in either area, can differ.
    const Rect source{copy.srcX, copy.srcY, copy.srcX + copy.width, copy.srcY + copy.height};
    const Rect target{copy.dstX, copy.dstY, copy.dstX + copy.width, copy.dstY + copy.height};
    int checkFrom = 0;
    int checkTo = copy.height;
    // After a copy between separate areas both hold the same pixels. If they overlap, the copy has
    // altered its own source, so every row is compared.
    if (copy == lastCopy && Intersect(source, target).Empty()) {
        // Starts as an empty range, from past the end to 0, which each drawn rectangle widens;
        // with nothing drawn, no row is compared.
        checkFrom = copy.height;
        checkTo = 0;
        for (const Rect& drawn : drawnSinceCopy) {
            const Rect inSource = Intersect(drawn, source);
            if (!inSource.Empty()) {
                checkFrom = std::min(checkFrom, inSource.top - copy.srcY);
                checkTo = std::max(checkTo, inSource.bottom - copy.srcY);
            }
            const Rect inTarget = Intersect(drawn, target);
            if (!inTarget.Empty()) {
                checkFrom = std::min(checkFrom, inTarget.top - copy.dstY);
                checkTo = std::max(checkTo, inTarget.bottom - copy.dstY);
            }
        }
    }
    const CopyArea::Changed changed = copy.CopyRows(
        pixels.data(), static_cast<std::size_t>(PixelWidth()), scale, checkFrom, checkTo);
    if (changed.last >= changed.first)
        MarkDirty({copy.dstX, changed.first, copy.dstX + copy.width, changed.last + 1});
    lastCopy = copy;
    // Cleared after MarkDirty, which has just recorded the target; otherwise repeating the copy
    // would compare those rows again.
    drawnSinceCopy.clear();
}

}  // namespace kopa
