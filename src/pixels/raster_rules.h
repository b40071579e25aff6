#pragma once

#include <cstdint>
#include <vector>

namespace kopa::raster {

// The rules by which the desktop's painter turns shapes into device pixels
// with antialiasing off, redone here so that a plain pixel buffer holds the
// very same pixels. Coordinates are device pixels; positions in 26.6 fixed
// point are whole pixels times 64. Every function hands its pixels as runs to
// a SpanSink, which clips them.

class SpanSink {
  public:
    virtual ~SpanSink() = default;
    // `length` device pixels from (x, y) rightwards.
    virtual void Span(int x, int y, int length) = 0;
};

// Device pixels, both edges included, as the painter names its clip.
struct ClipBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

struct PointF {
    double x = 0;
    double y = 0;
};

// A 1-pixel (cosmetic) line from a to b with flat caps: the pixels the
// painter's cosmetic stroker sets, the end with the larger coordinate left out.
void CosmeticLine(PointF a, PointF b, const ClipBox& device, SpanSink& sink);

// The outline of a closed polygon with a cosmetic pen.
void CosmeticPolygon(const PointF* points, int count, const ClipBox& device, SpanSink& sink);

// A filled outline: closed contours of straight edges, filled by the even-odd
// rule or the winding rule, sampled at pixel centres.
struct Outline {
    std::vector<PointF> points;
    std::vector<int> contourEnds;  // index of each contour's last point
    void MoveTo(PointF p);
    void LineTo(PointF p);
    void Close();  // ends the contour, adding its first point again if needed
};
void FillOutline(const Outline& outline, bool evenOdd, const ClipBox& clip, SpanSink& sink);

// The painter's own ellipse for a 1-pixel pen: the outline and the fill of
// the box (x, y, width, height), as its integer midpoint algorithm draws them.
void MidpointEllipse(int x, int y, int width, int height, const ClipBox& clip, SpanSink* outline,
                     SpanSink* fill);

// A line `width` pixels wide with flat caps from a to b (width relative to
// the line's length, as the painter passes it), sampled at pixel centres.
void WideLine(PointF a, PointF b, double width, const ClipBox& clip, SpanSink& sink);

// The outline of the path (closed contours of straight edges and cubic
// curves) stroked with a pen `width` wide, mitred joins and flat caps, as
// the painter's stroker makes it; `transform` maps (x, y) to device pixels
// as m11 x + dx, m22 y + dy. The result fills by the winding rule.
struct Path {
    enum class Kind : std::uint8_t { Move, Line, Curve };
    struct Element {
        Kind kind;
        PointF p;
    };
    std::vector<Element> elements;  // a curve is three Curve elements: two controls, the end
};
struct Transform {
    double m11 = 1;
    double m22 = 1;
    double dx = 0;
    double dy = 0;
    PointF Map(PointF p) const { return {p.x * m11 + dx, p.y * m22 + dy}; }
};
// The path as the painter's outline mapper hands it to the scan converter:
// transformed, curves flattened, every contour closed.
Outline MapPath(const Path& path, const Transform& transform, bool closeContours);
Path StrokePath(const Path& path, double width, const Transform& transform);

// The path of the painter's ellipse in the box (x, y, width, height): four
// cubic curves from the right-hand middle point, counter-clockwise.
Path EllipsePath(double x, double y, double width, double height);

// The path Qt makes of a glyph's outline (points in 26.6 fixed point with y
// up, FreeType's tags, contour ends) with its origin at `origin`.
Path GlyphPath(const std::int32_t* points, const std::uint8_t* tags, int pointCount,
               const std::int16_t* contourEnds, int contourCount, PointF origin);

// The outline of a path with a cosmetic pen.
void CosmeticPath(const Path& path, const ClipBox& device, SpanSink& sink);

}  // namespace kopa::raster
