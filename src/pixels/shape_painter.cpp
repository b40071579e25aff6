#include "pixels/shape_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// The device pixels of the band from `a` to `b` at scale n, as runs, kept
// within `box`; `withEnd` keeps the end point's block along the longer axis.
template <typename Emit>
void Band(Point a, Point b, int n, bool withEnd, const Bounds& box, Emit&& emit) {
    const long long dx = b.x - a.x;
    const long long dy = b.y - a.y;
    if (dx == 0 && dy == 0) {
        if (!withEnd) return;
        for (int y = a.y * n; y < a.y * n + n; ++y) emit(Run{a.x * n, y, n});
        return;
    }
    // The device pixels along the longer axis: the blocks from a's to b's,
    // b's own only with the end.
    auto range = [n, withEnd](int from, int to, int& first, int& last) {
        if (to > from) {
            first = from * n;
            last = (withEnd ? to + 1 : to) * n;
        } else {
            first = (withEnd ? to : to + 1) * n;
            last = (from + 1) * n;
        }
    };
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
            const long long top = u < last
                                      ? FloorDiv(static_cast<long long>(n) * a.y * dx +
                                                     (u - static_cast<long long>(n) * a.x) * dy,
                                                 dx)
                                      : 0;
            if (u > first && (u == last || top != runTop)) {
                const int from = std::max(static_cast<int>(runTop), box.top);
                const int to = std::min(static_cast<int>(runTop) + n, box.bottom);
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
            const long long left = FloorDiv(
                static_cast<long long>(n) * a.x * dy + (v - static_cast<long long>(n) * a.y) * dx,
                dy);
            const int from = std::max(static_cast<int>(left), box.left);
            const int to = std::min(static_cast<int>(left) + n, box.right);
            if (to > from) emit(Run{from, v, to - from});
        }
    }
}

// The blocks of the rectangle spanned by the points, in device pixels.
Bounds BlocksOf(std::initializer_list<Point> points, int n) {
    Bounds box{points.begin()->x, points.begin()->y, points.begin()->x, points.begin()->y};
    for (const Point& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return {box.left * n, box.top * n, (box.right + 1) * n, (box.bottom + 1) * n};
}

}  // namespace

void ShapePainter::Line(PixelSurface& surface, Point from, Point to, std::uint32_t colour) {
    const int n = surface.Scale();
    Band(from, to, n, false, BlocksOf({from, to}, n),
         [&](const Run& run) { surface.Span(run.x, run.y, run.length, colour); });
}

void ShapePainter::Triangle(PixelSurface& surface, Point a, Point b, Point c, std::uint32_t fill,
                            std::uint32_t outline) {
    const int n = surface.Scale();
    const Bounds box = BlocksOf({a, b, c}, n);
    std::vector<Run> runs;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
        Band(from, to, n, true, box, [&runs](const Run& run) { runs.push_back(run); });
    // The outline's extent on each row; the fill spans it.
    const int rows = box.bottom - box.top;
    std::vector<int> lefts(static_cast<std::size_t>(rows), box.right);
    std::vector<int> rights(static_cast<std::size_t>(rows), box.left);
    for (const Run& run : runs) {
        const auto row = static_cast<std::size_t>(run.y - box.top);
        lefts[row] = std::min(lefts[row], run.x);
        rights[row] = std::max(rights[row], run.x + run.length);
    }
    for (int row = 0; row < rows; ++row) {
        const auto i = static_cast<std::size_t>(row);
        if (rights[i] > lefts[i]) surface.Span(lefts[i], box.top + row, rights[i] - lefts[i], fill);
    }
    for (const Run& run : runs) surface.Span(run.x, run.y, run.length, outline);
}

void ShapePainter::Ellipse(PixelSurface& surface, int left, int top, int right, int bottom,
                           std::uint32_t fill, std::uint32_t outline) {
    const int w = right - left;
    const int h = bottom - top;
    if (w <= 0 || h <= 0) return;
    const int n = surface.Scale();
    // In sixteenths of a device pixel: the semi-axes n (w / 2 + 3/16) and
    // the centre n (left + w / 2); a device pixel u's centre is 16 u + 8.
    const long long a = static_cast<long long>(n) * (8LL * w + 3);
    const long long b = static_cast<long long>(n) * (8LL * h + 3);
    const long long centreX = 8LL * n * (2LL * left + w);
    const long long centreY = 8LL * n * (2LL * top + h);
    const Wide aa = static_cast<Wide>(a) * a;
    const Wide bb = static_cast<Wide>(b) * b;
    auto inside = [&](long long u, long long dy2) {
        const long long dx = 16 * u + 8 - centreX;
        return static_cast<Wide>(dx) * dx * bb + dy2 * aa <= aa * bb;
    };

    // Each device row's run [lefts, rights), with n empty rows either side.
    const int first = top * n;
    const int rows = h * n;
    const auto slot = [n](int row) { return static_cast<std::size_t>(row + n); };
    std::vector<int> lefts(static_cast<std::size_t>(rows + 2 * n), 0);
    std::vector<int> rights(static_cast<std::size_t>(rows + 2 * n), 0);
    for (int row = 0; row < rows; ++row) {
        const long long dy = 16LL * (first + row) + 8 - centreY;
        const Wide dy2 = static_cast<Wide>(dy) * dy;
        if (dy2 > bb) continue;
        // Widest from the nearest whole pixel to the exact half-width, then
        // settled by the exact test.
        const double half =
            static_cast<double>(a) *
            std::sqrt(std::max(0.0, 1.0 - static_cast<double>(dy2) / static_cast<double>(bb)));
        long long from =
            static_cast<long long>(std::floor((static_cast<double>(centreX) - half - 8.0) / 16.0));
        while (inside(from - 1, static_cast<long long>(dy2))) --from;
        while (!inside(from, static_cast<long long>(dy2)) && 16 * from + 8 < centreX) ++from;
        long long to =
            static_cast<long long>(std::ceil((static_cast<double>(centreX) + half - 8.0) / 16.0));
        while (inside(to, static_cast<long long>(dy2))) ++to;
        while (!inside(to - 1, static_cast<long long>(dy2)) && to > from) --to;
        if (!inside(from, static_cast<long long>(dy2))) continue;
        // Only the box's own blocks: from scale 3 on, the 3/16 would reach
        // past its sides.
        lefts[slot(row)] = static_cast<int>(std::max(from, static_cast<long long>(left) * n));
        rights[slot(row)] = static_cast<int>(std::min(to, static_cast<long long>(right) * n));
    }
    for (int row = 0; row < rows; ++row) {
        const int l = lefts[slot(row)];
        const int r = rights[slot(row)];
        if (r <= l) continue;
        // What stays inside when stepping n device pixels in any of the four
        // directions is the fill; the rest of the run is the outline.
        const int innerLeft = std::max({l + n, lefts[slot(row - n)], lefts[slot(row + n)]});
        const int innerRight = std::min({r - n, rights[slot(row - n)], rights[slot(row + n)]});
        const int y = first + row;
        if (innerRight <= innerLeft) {
            surface.Span(l, y, r - l, outline);
            continue;
        }
        surface.Span(l, y, innerLeft - l, outline);
        surface.Span(innerLeft, y, innerRight - innerLeft, fill);
        surface.Span(innerRight, y, r - innerRight, outline);
    }
}

}  // namespace kopa
