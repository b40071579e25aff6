/*
 * Draws the game's rectangles, shapes, texts and block copies into an image of 32-bit words at a
 * scale counted in quarters, and keeps account of what changed. Callers give logical coordinates;
 * Device and Logical turn them into device pixels and back. What was drawn goes to MarkDirty,
 * which feeds two separate records: the visible areas, which the Take calls hand out and empty,
 * and the areas drawn since the last block copy, which let BlockCopy compare fewer rows when the
 * same copy comes again. Span cuts its writing to the shared `clip`, which PaintText narrows for
 * one text.
 */
#include "pixels/pixel_surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "pixels/glyph_data.h"
#include "pixels/shape_painter.h"
#include "pixels/text_painter.h"

namespace kopa {

namespace {

constexpr PixelSurface::Rect VisibleArea{0, 0, Surface::Width, Surface::VisibleHeight};

// Rectangles that do not meet give one whose edges are crossed or equal, so the result has to be
// tested with Empty().
PixelSurface::Rect Intersect(const PixelSurface::Rect& a, const PixelSurface::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Empty rectangles are passed over, since the edges of one made of zeros would stretch the union
// to the top-left corner.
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

// `quarters` has to be set before `pixels` and `clip`, whose sizes are counted at that step; C++
// follows the order of declaration in the class, not the order here. The image starts opaque black
// with the whole visible area dirty, so the first Take call returns all of it.
PixelSurface::PixelSurface(int scaleQuarters, PixelOrder pixelOrder)
    : quarters(std::clamp(scaleQuarters, QuarterStep::Least, QuarterStep::Most)),
      order(pixelOrder),
      pixels(static_cast<std::size_t>(PixelWidth()) * static_cast<std::size_t>(PixelHeight()),
             0xFF000000u),
      clip{0, 0, PixelWidth(), PixelHeight()},
      visibleDirty(VisibleArea),
      scratchLefts(static_cast<std::size_t>(PixelHeight() + 2 * ScratchMargin)),
      scratchRights(static_cast<std::size_t>(PixelHeight() + 2 * ScratchMargin)) {
    // Room for every area the limits allow, so that drawing never grows them.
    visibleAreas.reserve(VisibleAreaLimit + 1);
    visibleAreas.push_back(VisibleArea);
    drawnSinceCopy.reserve(DrawnRectLimit);
}

std::uint32_t PixelSurface::Word(Colour colour) const {
    // A Colour is 0x00BBGGRR: on a little-endian machine its bytes are
    // already R, G, B in memory.
    if (order == PixelOrder::Rgba) return 0xFF000000u | (colour & 0xFFFFFFu);
    const std::uint32_t r = colour & 0xFF;
    const std::uint32_t g = (colour >> 8) & 0xFF;
    const std::uint32_t b = (colour >> 16) & 0xFF;
    // Colour 0x00112233 (red 0x33) becomes 0xFF332211 here, and 0xFF112233 in the Rgba order
    // above.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

int PixelSurface::Logical(int device) const {
    // The largest x with D(x) <= device, that is with q x < 4 device + 4.
    const int scaled = 4 * device + 3;
    // The negative branch rounds down too, where plain division would round towards zero. At five
    // quarters device pixel 4 gives 19 / 5 = 3, and device pixel -1 gives -1, not 0.
    return scaled >= 0 ? scaled / quarters : -((-scaled + quarters - 1) / quarters);
}

// The device pixels that the logical pixel holding `device` spans. At five quarters device pixel 4
// lies in logical pixel 3, which runs from 3 up to 5 and so is 2 thick; device pixel 0 gives 1.
int PixelSurface::Thickness(int device) const {
    const int logical = Logical(device);
    return Device(logical + 1) - Device(logical);
}

// Empties the list of areas as well as the bounding rectangle, as the other Take calls do, so one
// change is handed out in one form only.
PixelSurface::Rect PixelSurface::TakeVisibleDirty() {
    const Rect dirty = visibleDirty;
    visibleDirty = Rect();
    visibleAreas.clear();
    return dirty;
}

std::vector<PixelSurface::Rect> PixelSurface::TakeVisibleDirtyAreas() {
    std::vector<Rect> areas;
    TakeVisibleDirtyAreas(areas);
    return areas;
}

void PixelSurface::TakeVisibleDirtyAreas(std::vector<Rect>& areas) {
    areas.assign(visibleAreas.begin(), visibleAreas.end());
    visibleAreas.clear();
    visibleDirty = Rect();
}

void PixelSurface::MarkDirty(Rect area) {
    // Within a pixel of the surface, so that the margin below cannot
    // overflow.
    area = Intersect(area, {-2, -2, Width + 2, Height + 2});
    if (area.Empty()) return;
    const Rect visible = Intersect(area, VisibleArea);
    if (!visible.Empty()) {
        visibleDirty = Unite(visibleDirty, visible);
        // United with every area it overlaps, and again with those the union
        // then overlaps, until it overlaps none; past the limit, one area.
        Rect joined = visible;
        // `joined` grows during a pass, so an area already passed over may overlap it only now;
        // hence another pass after each that took something in. Areas that merely touch, such as
        // columns 0 to 9 and 10 to 19, stay apart.
        for (bool grew = true; grew;) {
            grew = false;
            std::erase_if(visibleAreas, [&joined, &grew](const Rect& held) {
                if (Intersect(held, joined).Empty()) return false;
                joined = Unite(held, joined);
                grew = true;
                return true;
            });
        }
        visibleAreas.push_back(joined);
        // visibleDirty already covers every held area, because it grows with each of them and is
        // emptied together with them.
        if (visibleAreas.size() > VisibleAreaLimit) visibleAreas.assign(1, visibleDirty);
    }
    const Rect margin{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
    // A full list shrinks to one rectangle round everything: BlockCopy may then compare more rows
    // than it must, but misses none.
    if (drawnSinceCopy.size() < DrawnRectLimit) {
        drawnSinceCopy.push_back(margin);
    } else {
        Rect all = margin;
        for (const Rect& r : drawnSinceCopy) all = Unite(all, r);
        drawnSinceCopy.assign(1, all);
    }
}

// `x` and `length` are in device pixels. The sum is taken in 64 bits so that a long span cannot
// overflow before it is cut to the clip. Nothing is marked dirty here; that is left to the drawing
// call.
void PixelSurface::Span(int x, int y, int length, std::uint32_t word) {
    if (y < clip.top || y >= clip.bottom) return;
    const int from = std::max(x, clip.left);
    const int to = static_cast<int>(
        std::min(static_cast<long long>(x) + length, static_cast<long long>(clip.right)));
    if (to <= from) return;
    FillWords(pixels.data() + static_cast<std::size_t>(y) * PixelWidth() + from, to - from, word);
}

namespace {

// A shape with a coordinate beyond Reach is dropped whole, even if part of it would lie on the
// surface.
bool WithinReach(std::initializer_list<int> coordinates) {
    return std::all_of(coordinates.begin(), coordinates.end(),
                       [](int v) { return v >= -PixelSurface::Reach && v <= PixelSurface::Reach; });
}

// Whether the logical box [left, right) by [top, bottom) misses the surface.
bool OffSurface(int left, int top, int right, int bottom) {
    return right <= 0 || bottom <= 0 || left >= Surface::Width || top >= Surface::Height;
}

}  // namespace

void PixelSurface::FillRect(int left, int top, int right, int bottom, Colour colour) {
    if (right <= left || bottom <= top) return;
    const std::uint32_t word = Word(colour);
    // Clamping comes before Device, so any coordinates will do and no Reach test is needed.
    // Rectangles that share a logical edge share the device edge too: at five quarters, columns 0
    // to 2 fill device columns 0 to 2, and column 3 fills 3 and 4.
    const int from = Device(std::clamp(left, 0, Width));
    const int to = Device(std::clamp(right, 0, Width));
    const int first = Device(std::clamp(top, 0, Height));
    const int last = Device(std::clamp(bottom, 0, Height));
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
    if (!WithinReach({a.x, a.y, b.x, b.y, c.x, c.y})) return;
    const int left = std::min({a.x, b.x, c.x});
    const int top = std::min({a.y, b.y, c.y});
    const int right = std::max({a.x, b.x, c.x});
    const int bottom = std::max({a.y, b.y, c.y});
    if (OffSurface(left, top, right + 1, bottom + 1)) return;
    ShapePainter::Triangle(*this, a, b, c, Word(fill), Word(outline));
    // The corner points themselves belong to the box, so the excluded edges lie one further:
    // corners from x = 10 to 20 mark columns 10 to 20.
    MarkDirty({left, top, right + 1, bottom + 1});
}

void PixelSurface::Ellipse(int left, int top, int right, int bottom, Colour fill, Colour outline) {
    if (right <= left || bottom <= top) return;
    if (!WithinReach({left, top, right, bottom}) || OffSurface(left, top, right, bottom)) return;
    ShapePainter::Ellipse(*this, left, top, right, bottom, Word(fill), Word(outline));
    MarkDirty({left, top, right, bottom});
}

void PixelSurface::Line(int x0, int y0, int x1, int y1, Colour colour) {
    if (x0 == x1 && y0 == y1) return;  // the end point is left out, so nothing is left
    if (!WithinReach({x0, y0, x1, y1})) return;
    // Both ends are taken in, since the one left undrawn may be on either side: from x = 10 to 20
    // column 20 is left out, from 20 to 10 column 10.
    const Rect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    if (OffSurface(box.left, box.top, box.right, box.bottom)) return;
    ShapePainter::Line(*this, {x0, y0}, {x1, y1}, Word(colour));
    MarkDirty(box);
}

void PixelSurface::PaintText(int x, int y, std::string_view text, FontId font, Colour textColour,
                             Colour background, const Rect* clipTo) {
    const Box whole{0, 0, PixelWidth(), PixelHeight()};
    if (clipTo != nullptr)
        clip = {std::max(0, Device(clipTo->left)), std::max(0, Device(clipTo->top)),
                std::min(whole.right, Device(clipTo->right)),
                std::min(whole.bottom, Device(clipTo->bottom))};
    const Rect touched =
        TextPainter::Paint(*this, x, y, text, font, Word(textColour), Word(background));
    // Without this, every later Span would still be cut to this text's box.
    clip = whole;
    // Only the part inside the box is marked, as nothing outside it was written.
    MarkDirty(clipTo != nullptr ? Intersect(touched, *clipTo) : touched);
}

void PixelSurface::TextOut(int x, int y, std::string_view text, Colour textColour,
                           Colour background) {
    if (text.empty() || !WithinReach({x, y})) return;
    PaintText(x, y, text, FontId::Default, textColour, background, nullptr);
}

void PixelSurface::DrawText(int left, int top, int right, int bottom, std::string_view text,
                            TextAlign align, Colour textColour, Colour background, FontId font) {
    if (text.empty() || right <= left || bottom <= top) return;
    if (!WithinReach({left, top, right, bottom})) return;
    const int advance = TextPainter::Width(text, font);
    const int width = right - left;
    int x = left;
    // A text wider than the box starts left of it and is cut at both ends: a width of 100 and an
    // advance of 120 give left - 10.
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
    if (!WithinReach({srcX, srcY, width, height, dstX, dstY})) return;
    CopyArea copy{srcX, srcY, width, height, dstX, dstY};
    if (!copy.Clip(Width, Height)) return;

    // Rows that already hold what they would receive are left alone. When the
    // last copy was this same one, between areas that do not overlap, only
    // the rows drawn on since, in either area, can differ.
    const Rect source{copy.srcX, copy.srcY, copy.srcX + copy.width, copy.srcY + copy.height};
    const Rect target{copy.dstX, copy.dstY, copy.dstX + copy.width, copy.dstY + copy.height};
    int checkFrom = 0;
    int checkTo = copy.height;
    // After that copy the target equalled the source, so only rows touched since are compared. A
    // fill of rows 560 to 569 is held as 559 to 570 with its margin; with the source at row 550
    // that gives checkFrom 9 and checkTo 21. If nothing was drawn, checkFrom stays above checkTo
    // and CopyRows returns at once. Overlapping areas are compared in full, as the copy itself may
    // have changed its source.
    if (copy == lastCopy && Intersect(source, target).Empty()) {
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
    const CopyArea::Changed changed = CopyRows(copy, checkFrom, checkTo);
    if (changed.last >= changed.first)
        MarkDirty({copy.dstX, changed.first, copy.dstX + copy.width, changed.last + 1});
    lastCopy = copy;
    // Cleared after MarkDirty, which has just listed the copy's own target; left there, those rows
    // would be compared again next time for nothing.
    drawnSinceCopy.clear();
}

CopyArea::Changed PixelSurface::CopyRows(const CopyArea& copy, int fromRow, int toRow) {
    if (toRow <= fromRow) return {};
    const std::size_t stride = static_cast<std::size_t>(PixelWidth());
    // The device pixel of the source that device pixel `at` of the target
    // takes: the same place in the source's logical pixel, or its last.
    const auto sourceOf = [this](int at, int shift) {
        const int logical = Logical(at);
        const int offset = at - Device(logical);
        const int from = logical - shift;
        // Source and target pixels may differ in size. At five quarters with a shift of 1, device
        // pixel 4 is the second of logical pixel 3, but logical pixel 2 has only one, so the
        // offset is cut to 0 and device pixel 2 is taken.
        return Device(from) + std::min(offset, Device(from + 1) - Device(from) - 1);
    };
    const int columnShift = copy.dstX - copy.srcX;
    const int rowShift = copy.dstY - copy.srcY;
    const int left = Device(copy.dstX);
    const int count = Device(copy.dstX + copy.width) - left;
    // A distance the blocks repeat over (four logical pixels, or one at a
    // whole scale) moves every device pixel alike.
    const bool plainColumns = quarters * columnShift % 4 == 0;
    // At five quarters a shift of 4 moves 5 * 4 / 4 = 5 device pixels; a shift of 1 leaves 5 % 4 =
    // 1 and goes through the table below.
    const int sourceLeft = left - quarters * columnShift / 4;
    // Any other moves them as the blocks repeat, every four logical pixels
    // (q device pixels): target column u takes source column
    // u + columnFrom[u mod q], the same on every row.
    std::array<int, QuarterStep::Most> columnFrom{};
    // At five quarters with a shift of 1 the table holds -2, -1, -1, -1, -2.
    if (!plainColumns)
        for (int phase = 0; phase < quarters; ++phase)
            columnFrom[static_cast<std::size_t>(phase)] = sourceOf(phase, columnShift) - phase;
    const int first = Device(copy.dstY + fromRow);
    const int last = Device(copy.dstY + toRow);
    int firstChanged = std::numeric_limits<int>::max();
    int lastChanged = -1;
    // Copying onto rows below the source's starts from the bottom, and onto
    // columns right of them from the right, so that nothing is read after
    // it was written.
    const bool upwards = rowShift > 0;
    const bool leftwards = columnShift > 0;
    for (int i = 0; i < last - first; ++i) {
        const int row = upwards ? last - 1 - i : first + i;
        std::uint32_t* into = pixels.data() + static_cast<std::size_t>(row) * stride;
        const std::uint32_t* out =
            pixels.data() + static_cast<std::size_t>(sourceOf(row, rowShift)) * stride;
        bool differs = false;
        if (plainColumns) {
            // Comparing first keeps unchanged rows out of the returned range, and so out of the
            // dirty areas. The move is a memmove because the two runs can overlap within one row.
            differs = std::memcmp(into + left, out + sourceLeft,
                                  static_cast<std::size_t>(count) * 4) != 0;
            if (differs)
                std::memmove(into + left, out + sourceLeft, static_cast<std::size_t>(count) * 4);
        } else {
            const int step = leftwards ? -1 : 1;
            int column = leftwards ? left + count - 1 : left;
            int phase = column % quarters;
            for (int j = 0; j < count; ++j, column += step) {
                const std::uint32_t word =
                    out[column + columnFrom[static_cast<std::size_t>(phase)]];
                // The phase follows the column in either direction and wraps at both ends, which
                // spares a division for each pixel.
                phase += step;
                if (phase == quarters) phase = 0;
                if (phase < 0) phase = quarters - 1;
                if (into[column] == word) continue;
                into[column] = word;
                differs = true;
            }
        }
        if (!differs) continue;
        firstChanged = std::min(firstChanged, row);
        lastChanged = std::max(lastChanged, row);
    }
    if (lastChanged < 0) return {};
    // Device rows become logical ones, both ends included, which is why BlockCopy adds 1 to the
    // last for its rectangle.
    return {Logical(firstChanged), Logical(lastChanged)};
}

}  // namespace kopa
