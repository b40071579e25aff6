#include "pixels/shape_painter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "pixels/pixel_surface.h"

namespace kopa {

namespace {

// Exact products of the ellipse's squared sizes need more than 64 bits.
__extension__ using Wide = __int128;

// a / b rounded towards minus infinity, for any signs.
long long FloorDiv(long long a, long long b) {
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A horizontal run of device pixels.
struct Run {
    int x;
    int y;
    int length;
};

// Device pixels [from, to) on each side of a clamp box.
struct Bounds {
    int left;
    int top;
    int right;
    int bottom;
};

Bounds Intersect(const Bounds& a, const Bounds& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The device pixels of the band from `a` to `b` on the surface, as runs,
// kept within `box`; `withEnd` keeps the end point's block along the longer
// axis.
template <typename Emit>
void Band(const PixelSurface& surface, Point a, Point b, bool withEnd, const Bounds& box,
          Emit&& emit) {
    const auto D = [&surface](int logical) { return surface.Device(logical); };
    const long long dx = b.x - a.x;
    const long long dy = b.y - a.y;
    if (dx == 0 && dy == 0) {
        if (!withEnd) return;
        const int from = std::max(D(a.x), box.left);
        const int to = std::min(D(a.x + 1), box.right);
        if (to <= from) return;
        for (int y = std::max(D(a.y), box.top); y < std::min(D(a.y + 1), box.bottom); ++y)
            emit(Run{from, y, to - from});
        return;
    }
    // The device pixels along the longer axis: the blocks from a's to b's,
    // b's own only with the end.
    auto range = [&D, withEnd](int from, int to, int& first, int& last) {
        if (to > from) {
            first = D(from);
            last = D(withEnd ? to + 1 : to);
        } else {
            first = D(withEnd ? to : to + 1);
            last = D(from + 1);
        }
    };
    // The line through the top-left corners of the end points' blocks.
    const long long x0 = D(a.x);
    const long long y0 = D(a.y);
    const long long across = D(b.x) - x0;
    const long long down = D(b.y) - y0;
    if (std::llabs(dx) >= std::llabs(dy)) {
        int first = 0;
        int last = 0;
        range(a.x, b.x, first, last);
        first = std::max(first, box.left);
        last = std::min(last, box.right);
        // Columns whose band starts on the same row make one run per row.
        int runStart = first;
        long long runTop = 0;
        for (int u = first; u <= last; ++u) {
            const long long top = u < last ? FloorDiv(y0 * across + (u - x0) * down, across) : 0;
            if (u > first && (u == last || top != runTop)) {
                const int at = static_cast<int>(runTop);
                const int from = std::max(at, box.top);
                const int to = std::min(at + surface.Thickness(at), box.bottom);
                for (int y = from; y < to; ++y) emit(Run{runStart, y, u - runStart});
                runStart = u;
            }
            runTop = top;
        }
    } else {
        int first = 0;
        int last = 0;
        range(a.y, b.y, first, last);
        first = std::max(first, box.top);
        last = std::min(last, box.bottom);
        for (int v = first; v < last; ++v) {
            const int at = static_cast<int>(FloorDiv(x0 * down + (v - y0) * across, down));
            const int from = std::max(at, box.left);
            const int to = std::min(at + surface.Thickness(at), box.right);
            if (to > from) emit(Run{from, v, to - from});
        }
    }
}

// The blocks of the rectangle spanned by the points, in device pixels.
Bounds BlocksOf(const PixelSurface& surface, std::initializer_list<Point> points) {
    Bounds box{points.begin()->x, points.begin()->y, points.begin()->x, points.begin()->y};
    for (const Point& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return {surface.Device(box.left), surface.Device(box.top), surface.Device(box.right + 1),
            surface.Device(box.bottom + 1)};
}

}  // namespace

void ShapePainter::Line(PixelSurface& surface, Point from, Point to, std::uint32_t colour) {
    const Bounds whole{0, 0, surface.PixelWidth(), surface.PixelHeight()};
    Band(surface, from, to, false, Intersect(BlocksOf(surface, {from, to}), whole),
         [&](const Run& run) { surface.Span(run.x, run.y, run.length, colour); });
}

void ShapePainter::Triangle(PixelSurface& surface, Point a, Point b, Point c, std::uint32_t fill,
                            std::uint32_t outline) {
    // Only the surface's rows count; columns off it still bound the fill.
    const Bounds rows{INT_MIN, 0, INT_MAX, surface.PixelHeight()};
    const Bounds box = Intersect(BlocksOf(surface, {a, b, c}), rows);
    if (box.bottom <= box.top) return;
    const std::pair<Point, Point> edges[] = {{a, b}, {b, c}, {c, a}};
    // The outline's extent on each row; the fill spans it.
    std::vector<int>& lefts = surface.ScratchLefts();
    std::vector<int>& rights = surface.ScratchRights();
    const auto slot = [](int row) { return static_cast<std::size_t>(row); };
    for (int row = box.top; row < box.bottom; ++row) {
        lefts[slot(row)] = INT_MAX;
        rights[slot(row)] = INT_MIN;
    }
    // Each edge within the blocks of its own end points, as a line is.
    const auto edgeBox = [&](Point from, Point to) {
        return Intersect(BlocksOf(surface, {from, to}), rows);
    };
    for (const auto& [from, to] : edges)
        Band(surface, from, to, true, edgeBox(from, to), [&](const Run& run) {
            lefts[slot(run.y)] = std::min(lefts[slot(run.y)], run.x);
            rights[slot(run.y)] = std::max(rights[slot(run.y)], run.x + run.length);
        });
    for (int row = box.top; row < box.bottom; ++row)
        if (rights[slot(row)] > lefts[slot(row)])
            surface.Span(lefts[slot(row)], row, rights[slot(row)] - lefts[slot(row)], fill);
    for (const auto& [from, to] : edges)
        Band(surface, from, to, true, edgeBox(from, to),
             [&](const Run& run) { surface.Span(run.x, run.y, run.length, outline); });
}

void ShapePainter::Ellipse(PixelSurface& surface, int left, int top, int right, int bottom,
                           std::uint32_t fill, std::uint32_t outline) {
    const int w = right - left;
    const int h = bottom - top;
    if (w <= 0 || h <= 0) return;
    const long long q = surface.Quarters();
    // In 64ths of a device pixel: the semi-axes s (w / 2 + 3/16) and the
    // centre s (left + w / 2), s = q / 4; a device pixel u's centre is
    // 64 u + 32.
    const long long a = q * (8LL * w + 3);
    const long long b = q * (8LL * h + 3);
    const long long centreX = 8LL * q * (2LL * left + w);
    const long long centreY = 8LL * q * (2LL * top + h);
    const Wide aa = static_cast<Wide>(a) * a;
    const Wide bb = static_cast<Wide>(b) * b;
    auto inside = [&](long long u, long long dy2) {
        const long long dx = 64 * u + 32 - centreX;
        return static_cast<Wide>(dx) * dx * bb + dy2 * aa <= aa * bb;
    };

    // Each device row's run [lefts, rights), for the box's rows on the
    // surface and as many beyond as a logical pixel is high, with empty rows
    // around them.
    constexpr int Beyond = 4;  // the highest a logical pixel is
    static_assert(2 * Beyond <= PixelSurface::ScratchMargin);
    const int firstRow = std::max(surface.Device(top), -Beyond);
    const int endRow = std::min(surface.Device(bottom), surface.PixelHeight() + Beyond);
    if (endRow <= firstRow) return;
    std::vector<int>& lefts = surface.ScratchLefts();
    std::vector<int>& rights = surface.ScratchRights();
    const auto slot = [](int row) {
        return static_cast<std::size_t>(row + PixelSurface::ScratchMargin);
    };
    for (int row = firstRow - Beyond; row < endRow + Beyond; ++row) {
        lefts[slot(row)] = 0;
        rights[slot(row)] = 0;
    }
    const long long boxLeft = surface.Device(left);
    const long long boxRight = surface.Device(right);
    for (int row = firstRow; row < endRow; ++row) {
        const long long dy = 64LL * row + 32 - centreY;
        const Wide dy2 = static_cast<Wide>(dy) * dy;
        if (dy2 > bb) continue;
        // Widest from the nearest whole pixel to the exact half-width, then
        // settled by the exact test.
        const double half =
            static_cast<double>(a) *
            std::sqrt(std::max(0.0, 1.0 - static_cast<double>(dy2) / static_cast<double>(bb)));
        long long from =
            static_cast<long long>(std::floor((static_cast<double>(centreX) - half - 32.0) / 64.0));
        while (inside(from - 1, static_cast<long long>(dy2))) --from;
        while (!inside(from, static_cast<long long>(dy2)) && 64 * from + 32 < centreX) ++from;
        long long to =
            static_cast<long long>(std::ceil((static_cast<double>(centreX) + half - 32.0) / 64.0));
        while (inside(to, static_cast<long long>(dy2))) ++to;
        while (!inside(to - 1, static_cast<long long>(dy2)) && to > from) --to;
        if (!inside(from, static_cast<long long>(dy2))) continue;
        // Only the box's own blocks: from scale 3 on, the 3/16 would reach
        // past its sides.
        lefts[slot(row)] = static_cast<int>(std::max(from, boxLeft));
        rights[slot(row)] = static_cast<int>(std::min(to, boxRight));
    }
    for (int row = std::max(firstRow, 0); row < std::min(endRow, surface.PixelHeight()); ++row) {
        const int l = lefts[slot(row)];
        const int r = rights[slot(row)];
        if (r <= l) continue;
        // What stays inside when stepping one logical pixel's width or
        // height in any of the four directions is the fill; the rest of the
        // run is the outline.
        const int t = surface.Thickness(row);
        const int innerLeft =
            std::max({l + surface.Thickness(l), lefts[slot(row - t)], lefts[slot(row + t)]});
        const int innerRight =
            std::min({r - surface.Thickness(r - 1), rights[slot(row - t)], rights[slot(row + t)]});
        if (innerRight <= innerLeft) {
            surface.Span(l, row, r - l, outline);
            continue;
        }
        surface.Span(l, row, innerLeft - l, outline);
        surface.Span(innerLeft, row, innerRight - innerLeft, fill);
        surface.Span(innerRight, row, r - innerRight, outline);
    }
}

}  // namespace kopa
