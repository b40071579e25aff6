/*
 * Turns lines, polygons, curves and ellipses into horizontal runs of device pixels and hands them
 * to a SpanSink. Thin lines go through a stroker that steps one pixel at a time and remembers
 * where the previous line ended; wide lines and ellipses have routines of their own. Other areas
 * start as a Path, made for instance by EllipsePath or GlyphPath, which StrokePath can turn into
 * the outline of its stroke; MapPath then flattens it into closed contours and FillOutline scans
 * these row by row. Positions are doubles at the entrances and 26.6 or 16.16 fixed point inside,
 * and the bounds of a ClipBox are inclusive.
 */
#include "pixels/raster_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <tuple>
#include <utility>

namespace kopa::raster {

namespace {

// ---- The cosmetic stroker: 1-pixel lines stepped along their major axis ----

int ToFixed26(double v) {
    // Cuts towards zero rather than rounding: 1.5 becomes 96, and -0.01 becomes 0.
    return static_cast<int>(v * 64.);
}

// Divides two 26.6 lengths into a 16.16 ratio: 64 / 128 gives 32768, one half. Past 0x7fff the
// shifted numerator would no longer fit 32 bits, so it is widened. y must not be 0; both callers
// have left by then if the major length is 0.
int FixedDiv16(int x, int y) {
    if (std::abs(x) > 0x7fff) return static_cast<int>((static_cast<long long>(x) << 16) / y);
    return static_cast<int>(static_cast<unsigned>(x) << 16) / y;
}

// The bits are laid out so that an exclusive or with the axis mask gives the opposite direction:
// TopToBottom ^ VerticalMask is BottomToTop.
enum Direction : int {
    NoDirection = 0,
    TopToBottom = 0x1,
    BottomToTop = 0x2,
    LeftToRight = 0x4,
    RightToLeft = 0x8,
    VerticalMask = 0x3,
    HorizontalMask = 0xc,
};

// Draws a chain of lines and carries the last pixel, direction and slope class from one to the
// next, so that a joint is neither drawn twice nor left open. One object therefore serves one
// chain, with its lines given in drawing order.
class CosmeticStroker {
  public:
    // The bounds for cutting lie one pixel outside the device on every side (right + 1 is its
    // outer edge), so a cut end falls outside the picture and Pixel drops what is too much.
    CosmeticStroker(const ClipBox& device, SpanSink& spans)
        : clip(device),
          xmin(device.left - 1),
          xmax(device.right + 2),
          ymin(device.top - 1),
          ymax(device.bottom + 2),
          sink(spans) {}

    // Draws from (rx1, ry1) to (rx2, ry2); false when nothing was drawn
    // although the line is in the device.
    bool Stroke(double rx1, double ry1, double rx2, double ry2);
    // Finds the pixel and direction a line would end with, drawing nothing; it primes the joint
    // between a closed figure's last edge and its first.
    void CalculateLastPoint(double rx1, double ry1, double rx2, double ry2);

    // The last pixel of the previous line. A negative lastX means there is none to join to, and
    // Stroke then skips its joint tests.
    int lastX = -1;
    int lastY = -1;

  private:
    bool ClipLine(double& x1, double& y1, double& x2, double& y2);
    void Pixel(int x, int y) {
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
        sink.Span(x, y, 1);
    }

    ClipBox clip;
    double xmin, xmax, ymin, ymax;
    SpanSink& sink;
    int lastDir = NoDirection;
    bool lastAxisAligned = false;
};

// Shortens the line to the widened bounds, first in x and then in y, and returns true if nothing
// of it is left. With xmin = -1, a line from (-11, 0) to (9, 20) then starts at (-1, 10).
bool CosmeticStroker::ClipLine(double& x1, double& y1, double& x2, double& y2) {
    if (x1 < xmin) {
        if (x2 <= xmin) goto clipped;
        y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
        x1 = xmin;
    } else if (x1 > xmax) {
        if (x2 >= xmax) goto clipped;
        y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
        x1 = xmax;
    }
    if (x2 < xmin) {
        // When the far end is cut, this line is drawn without being fitted to the pixel of the one
        // before.
        lastX = -1;
        y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
        x2 = xmin;
    } else if (x2 > xmax) {
        lastX = -1;
        y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
        x2 = xmax;
    }
    if (y1 < ymin) {
        if (y2 <= ymin) goto clipped;
        x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
        y1 = ymin;
    } else if (y1 > ymax) {
        if (y2 >= ymax) goto clipped;
        x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
        y1 = ymax;
    }
    if (y2 < ymin) {
        lastX = -1;
        x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
        y2 = ymin;
    } else if (y2 > ymax) {
        lastX = -1;
        x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
        y2 = ymax;
    }
    return false;
clipped:
    lastX = -1;
    return true;
}

// Both functions work along the line's major axis (y for a steep line, x
// otherwise): m is the coordinate along it, n the one across, both 26.6.
void CosmeticStroker::CalculateLastPoint(double rx1, double ry1, double rx2, double ry2) {
    lastX = -1;
    lastY = -1;
    if (ClipLine(rx1, ry1, rx2, ry2)) return;
    const int x1 = ToFixed26(rx1);
    const int y1 = ToFixed26(ry1);
    const int x2 = ToFixed26(rx2);
    const int y2 = ToFixed26(ry2);
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    // Both ends fell on the same 26.6 position; going on would divide by zero.
    if (!steep && x2 == x1) return;
    int m1 = steep ? y1 : x1;
    int n1 = steep ? x1 : y1;
    int m2 = steep ? y2 : x2;
    int n2 = steep ? x2 : y2;
    int& lastM = steep ? lastY : lastX;
    int& lastN = steep ? lastX : lastY;
    bool swapped = false;
    // Stepping always goes upwards along m. `swapped` remembers that the line really runs the
    // other way, so that its last pixel is the one at the low end.
    if (m1 > m2) {
        swapped = true;
        std::swap(m1, m2);
        std::swap(n1, n2);
    }
    const int ninc = FixedDiv16(n2 - n1, m2 - m1);
    // Multiplying by 1024 takes 26.6 to 16.16, the format of ninc.
    int n = n1 * (1 << 10);
    // Both ends round to the nearest pixel and the upper one is left out: from 1.0 to 4.0 the
    // pixels are 1, 2 and 3. A start at 1.5 (96) gives 2.
    const int m = (m1 + 32) >> 6;
    const int ms = (m2 + 32) >> 6;
    const int round = ninc > 0 ? 32 : 0;
    if (m == ms) return;
    // Moves n along the slope from the true start to the position of pixel m; a rising line is
    // sampled half a pixel further on.
    n += (((m * (1 << 6)) + round - m1) * ninc) >> 6;
    if (swapped) {
        lastN = n >> 16;
        lastM = m;
        lastDir = steep ? BottomToTop : RightToLeft;
    } else {
        lastN = (n + (ms - m - 1) * ninc) >> 16;
        lastM = ms - 1;
        lastDir = steep ? TopToBottom : LeftToRight;
    }
    // Less than a quarter pixel sideways per step counts as running along the axis.
    lastAxisAligned = std::abs(ninc) < (1 << 14);
}

// Cuts the line, picks its major axis, fits its first pixel to the end of the previous line and
// steps through the rest. The result is false only for a line shorter than one pixel (|dx| + |dy|)
// that reached no pixel; CosmeticPolygon then keeps its starting point and lets the next edge
// cover both.
bool CosmeticStroker::Stroke(double rx1, double ry1, double rx2, double ry2) {
    bool didDraw = std::abs(rx2 - rx1) + std::abs(ry2 - ry1) >= 1.0;
    if (ClipLine(rx1, ry1, rx2, ry2)) return true;
    const int x1 = ToFixed26(rx1);
    const int y1 = ToFixed26(ry1);
    const int x2 = ToFixed26(rx2);
    const int y2 = ToFixed26(ry2);
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    if (!steep && x2 == x1) return true;
    int m1 = steep ? y1 : x1;
    int n1 = steep ? x1 : y1;
    int m2 = steep ? y2 : x2;
    int n2 = steep ? x2 : y2;
    int& lastM = steep ? lastY : lastX;
    int& lastN = steep ? lastX : lastY;
    // If this line turns out to have no pixels, the previous end is put back unchanged, and the
    // next line joins to that.
    int keptM = lastM;
    int keptN = lastN;

    int dir = steep ? TopToBottom : LeftToRight;
    bool swapped = false;
    if (m1 > m2) {
        swapped = true;
        std::swap(m1, m2);
        std::swap(n1, n2);
        dir = steep ? BottomToTop : RightToLeft;
    }
    const int ninc = FixedDiv16(n2 - n1, m2 - m1);
    int n = n1 * (1 << 10);
    // Flat caps, but a line that turns back on the previous one is lengthened
    // by half a pixel where they meet.
    const bool reverses = (lastDir ^ (steep ? VerticalMask : HorizontalMask)) == dir;
    const bool capBegin = reverses && !swapped;
    if (capBegin) {
        m1 -= 32;
        // Half a step back along m is half an increment back in n, which keeps the start on the
        // line.
        n -= ninc >> 1;
    }
    // A swapped line starts at its upper end, so that is the end to lengthen.
    if (reverses && swapped) m2 += 32;
    int m = (m1 + 32) >> 6;
    int ms = (m2 + 32) >> 6;
    const int round = ninc > 0 ? 32 : 0;
    // The half pixel of extra length must not run past the pixel on which the previous line ended.
    if (capBegin && lastM == m + 1) m++;
    if (m != ms) {
        n += (((m * (1 << 6)) + round - m1) * ninc) >> 6;
        int firstN = n >> 16;
        int firstM = m;
        int endN = (n + (ms - m - 1) * ninc) >> 16;
        int endM = ms - 1;
        // From here on "first" and "end" are meant in the direction in which the line was given.
        if (swapped) {
            std::swap(firstN, endN);
            std::swap(firstM, endM);
        }
        // Stored aside, because the tests below still need the previous line's end in lastM and
        // lastN.
        keptM = endM;
        keptN = endN;
        const bool axisAligned = std::abs(ninc) < (1 << 14);
        if (lastX >= 0) {
            if (firstN == lastN && firstM == lastM) {
                // The previous line ended on this pixel already.
                if (swapped) {
                    // The loop runs upwards, so the shared pixel is its last one for a swapped
                    // line and its first one otherwise.
                    --ms;
                } else {
                    ++m;
                    n += ninc;
                }
            } else if (lastDir != dir &&
                       (((axisAligned && lastAxisAligned) && lastN != firstN && lastM != firstM) ||
                        (std::abs(lastN - firstN) > 1 || std::abs(lastM - firstM) > 1))) {
                // A gap at the turn: one more pixel closes it.
                if (swapped) {
                    ++ms;
                } else {
                    --m;
                    n -= ninc;
                }
            }
        }
        lastDir = dir;
        lastAxisAligned = axisAligned;
        // The body runs at least once, even if the joint step has just emptied the range.
        do {
            if (steep)
                Pixel(n >> 16, m);
            else
                Pixel(m, n >> 16);
            n += ninc;
        } while (++m < ms);
        didDraw = true;
    }
    lastM = keptM;
    lastN = keptN;
    return didDraw;
}

// ---- The scan converter: edges sampled at pixel centres ----

using Fixed = long long;  // 16.16
constexpr Fixed FixedOne = 65536;

Fixed FixedMul(Fixed x, Fixed y) {
    return (x * y) >> 16;
}

// One side of a shape, followed down the rows. Edges that go upwards are stored downwards with the
// opposite winding.
struct Edge {
    // Where the edge crosses the centre of the current row, plus half a pixel; its whole part is
    // then the first pixel whose centre lies to the right of the edge.
    Fixed x;
    Fixed delta;
    int top;
    // The last row the edge takes part in, itself included.
    int bottom;
    int winding;
};

// Collects edges through MergeLine, cut to the clip, and turns them into spans in End. It fills
// correctly only if the edges form closed contours, since the winding has to return to 0 on each
// row.
class ScanConverter {
  public:
    // The right bound is the outer edge of the last column. The mask picks the rule: 1 looks at
    // the lowest bit of the winding (even-odd), ~0 at any winding but 0.
    ScanConverter(int firstRow, int lastRow, int left, int right, bool evenOdd, SpanSink& spans)
        : top(firstRow),
          bottom(lastRow),
          leftFP(static_cast<Fixed>(left) * FixedOne),
          rightFP(static_cast<Fixed>(right + 1) * FixedOne),
          mask(evenOdd ? 1 : ~0),
          sink(spans) {}
    // Positions in 26.6.
    void MergeLine(long ax, long ay, long bx, long by);
    void End();

  private:
    // Returns true when the edge is dealt with completely, false when the remaining part, with
    // xFP, iTop and iBottom adjusted, is still to be handled.
    bool Clip(Fixed& xFP, int& iTop, int& iBottom, Fixed slopeFP, Fixed edgeFP, int winding);

    int top, bottom;
    Fixed leftFP, rightFP;
    int mask;
    SpanSink& sink;
    std::vector<Edge> lines;
};

// Parts of an edge beyond a side bound are replaced by an upright edge on that bound. Dropping
// them would lose their winding, and the rows they cover would fill wrongly.
bool ScanConverter::Clip(Fixed& xFP, int& iTop, int& iBottom, Fixed slopeFP, Fixed edgeFP,
                         int winding) {
    const bool right = edgeFP == rightFP;
    if (xFP == edgeFP) {
        // An edge that starts on the bound and heads inwards needs no cutting.
        if ((slopeFP > 0) ^ right) return false;
        lines.push_back({edgeFP, 0, iTop, iBottom, winding});
        return true;
    }
    const Fixed lastFP = xFP + slopeFP * (iBottom - iTop);
    if (lastFP == edgeFP) {
        if ((slopeFP < 0) ^ right) return false;
        lines.push_back({edgeFP, 0, iTop, iBottom, winding});
        return true;
    }
    if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
        // The number of rows, in 16.16, from the current row down to the crossing.
        const Fixed deltaY = static_cast<Fixed>((edgeFP - xFP) / (slopeFP * (1. / 65536.)));
        // Starts outside and comes in. From x = -2.5 with slope 1 and a bound at 0, the crossing
        // is 2.5 rows down: rows 0 to 2 become upright and the edge goes on in row 3 at x = 0.5.
        if ((xFP < edgeFP) ^ right) {
            const int iHeight = static_cast<int>((deltaY + 1) >> 16);
            const int iMiddle = iTop + iHeight;
            lines.push_back({edgeFP, 0, iTop, iMiddle, winding});
            if (iMiddle != iBottom) {
                xFP += slopeFP * (iHeight + 1);
                iTop = iMiddle + 1;
            } else {
                return true;
            }
        } else {
            // Starts inside and leaves: the rows up to iMiddle stay with the edge, the rest run
            // along the bound.
            const int iHeight = static_cast<int>(deltaY >> 16);
            const int iMiddle = iTop + iHeight;
            if (iMiddle != iBottom) {
                lines.push_back({edgeFP, 0, iMiddle + 1, iBottom, winding});
                iBottom = iMiddle;
            }
        }
        return false;
    } else if ((xFP < edgeFP) ^ right) {
        lines.push_back({edgeFP, 0, iTop, iBottom, winding});
        return true;
    }
    return false;
}

// Takes one edge in 26.6, in either direction, and keeps the rows whose centres it crosses.
void ScanConverter::MergeLine(long ax, long ay, long bx, long by) {
    int winding = 1;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
        winding = -1;
    }
    // An edge from y = 1.0 to 3.0 (64 to 192) covers rows 1 and 2. Where one edge ends and the
    // next begins, the same rounding gives consecutive rows, so none is counted twice or missed.
    int iTop = std::max(top, static_cast<int>((ay + 32) >> 6));
    int iBottom = std::min(bottom, static_cast<int>((by - 32) >> 6));
    // A horizontal edge always leaves here, since its bottom row comes out one above its top row;
    // that also keeps the division below from meeting zero.
    if (iTop > iBottom) return;
    const Fixed aFP = FixedOne / 2 + static_cast<Fixed>(ax) * (1 << 10);
    if (bx == ax) {
        // An upright edge can simply be moved onto the nearer bound.
        lines.push_back({std::clamp(aFP, leftFP, rightFP), 0, iTop, iBottom, winding});
        return;
    }
    const double slope = static_cast<double>(bx - ax) / static_cast<double>(by - ay);
    const Fixed slopeFP = static_cast<Fixed>(slope * 65536.);
    // From the given end to the centre of the first row covered.
    Fixed xFP = aFP + FixedMul(slopeFP, static_cast<Fixed>(iTop) * FixedOne + FixedOne / 2 -
                                            static_cast<Fixed>(ay) * (1 << 10));
    // The left cut may shorten the edge or move its start, and the right cut works on what it
    // left.
    if (Clip(xFP, iTop, iBottom, slopeFP, leftFP, winding)) return;
    if (Clip(xFP, iTop, iBottom, slopeFP, rightFP, winding)) return;
    lines.push_back({xFP, slopeFP, iTop, iBottom, winding});
}

// Goes down the rows with a list of the edges crossing the current one, sorted by x, and emits a
// span wherever the winding between two neighbours counts as inside.
void ScanConverter::End() {
    if (lines.empty()) return;
    // The loop takes in new edges by comparing their top with y, so they have to come in order of
    // their first row. The list of active edges points into `lines`, which must not grow from here
    // on.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Edge& a, const Edge& b) { return a.top < b.top; });
    std::vector<Edge*> active;
    std::size_t line = 0;
    for (int y = lines.front().top; y <= bottom; ++y) {
        for (; line < lines.size() && lines[line].top == y; ++line) active.push_back(&lines[line]);
        // An insertion sort: from one row to the next few edges change places, so the list is
        // nearly in order already.
        for (std::size_t i = 1; i < active.size(); ++i) {
            Edge* l = active[i];
            std::size_t j = i;
            for (; j > 0 && l->x < active[j - 1]->x; --j) active[j] = active[j - 1];
            active[j] = l;
        }
        int x = 0;
        int winding = 0;
        for (std::size_t i = 0; i < active.size(); ++i) {
            Edge* node = active[i];
            const int current = static_cast<int>(node->x >> 16);
            // Two edges in the same column have no pixel centre between them, and no empty span is
            // sent.
            if ((winding & mask) && current - x > 0) sink.Span(x, y, current - x);
            x = current;
            winding += node->winding;
            // The last row still counts in this pass; after it the edge leaves the list, and the
            // index steps back so that the next edge is not skipped.
            if (node->bottom == y) {
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            } else {
                node->x += node->delta;
            }
        }
        if (active.empty() && line >= lines.size()) break;
    }
}

// ---- The midpoint ellipse ----

struct Run {
    int x;
    int len;
    int y;
};

void IntersectRun(Run& r, const ClipBox& clip) {
    if (r.y < clip.top || r.y > clip.bottom) {
        r.len = 0;
        return;
    }
    int from = std::max(r.x, clip.left);
    int to = std::min(r.x + r.len - 1, clip.right);
    r.x = from;
    r.len = std::max(0, to - from + 1);
}

// Mirrors one run of the upper right quarter into the other three and paints the space between
// left and right. x and y count from the centre, y upwards. A width rw spans rw + 1 columns: with
// rx = 0 and rw = 4, x = 1 gives columns 3 and 1.
void EllipsePoints(int x, int y, int length, int rx, int ry, int rw, int rh, const ClipBox& clip,
                   SpanSink* pen, SpanSink* brush) {
    if (length == 0) return;
    const int midx = rx + (rw + 1) / 2;
    const int midy = ry + (rh + 1) / 2;
    x = x + midx;
    y = midy - y;
    Run outline[4];
    // An odd rw puts the axis of symmetry between two columns, so the mirrored run shifts one to
    // the left. The same holds for rh and the rows.
    outline[0].x = midx + (midx - x) - (length - 1) - (rw & 0x1);
    // Close to the centre the two runs would overlap; the left one is cut where the right one
    // starts.
    outline[0].len = std::min(length, x - outline[0].x);
    outline[0].y = y;
    outline[1] = {x, length, y};
    outline[2] = {outline[0].x, outline[0].len, midy + (midy - y) - (rh & 0x1)};
    outline[3] = {x, length, outline[2].y};
    // The fill starts on the left run's last pixel. The pen is drawn after it and covers that
    // pixel again, so this order has to stay.
    if (brush && outline[0].x + outline[0].len < outline[1].x) {
        Run fill[2];
        fill[0].x = outline[0].x + outline[0].len - 1;
        fill[0].len = std::max(0, outline[1].x - fill[0].x);
        fill[0].y = outline[1].y;
        fill[1].x = outline[2].x + outline[2].len - 1;
        fill[1].len = std::max(0, outline[3].x - fill[1].x);
        fill[1].y = outline[3].y;
        // When upper and lower half fall on the same row, that row is filled once.
        const int n = fill[0].y >= fill[1].y ? 1 : 2;
        for (int i = 0; i < n; ++i) {
            IntersectRun(fill[i], clip);
            if (fill[i].len > 0) brush->Span(fill[i].x, fill[i].y, fill[i].len);
        }
    }
    if (pen) {
        const int n = outline[1].y >= outline[2].y ? 2 : 4;
        for (int i = 0; i < n; ++i) {
            IntersectRun(outline[i], clip);
            if (outline[i].len > 0) pen->Span(outline[i].x, outline[i].y, outline[i].len);
        }
    }
}

}  // namespace

void CosmeticLine(PointF a, PointF b, const ClipBox& device, SpanSink& sink) {
    // A line without length would get no pixel from the stroker, so a point is drawn here, rounded
    // to the nearest pixel.
    if (a.x == b.x && a.y == b.y) {
        sink.Span(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)), 1);
        return;
    }
    CosmeticStroker stroker(device, sink);
    stroker.lastX = -1;
    stroker.Stroke(a.x, a.y, b.x, b.y);
}

// Strokes the edges of a closed polygon in order, including the one from the last point back to
// the first. Fewer than two points draw nothing.
void CosmeticPolygon(const PointF* points, int count, const ClipBox& device, SpanSink& sink) {
    if (count < 2) return;
    CosmeticStroker stroker(device, sink);
    stroker.lastX = INT_MIN;
    stroker.lastY = INT_MIN;
    // An implicitly closed polygon: the closing edge decides where the
    // first edge starts.
    stroker.CalculateLastPoint(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y);
    PointF p = points[0];
    for (int i = 1; i < count; ++i) {
        const PointF p2 = points[i];
        const bool moveNextStart = stroker.Stroke(p.x, p.y, p2.x, p2.y);
        // An edge too short to reach a pixel does not move the start, so the next edge is drawn
        // from the older point and tiny edges do not vanish one by one. The first and the last
        // edge move it in any case.
        if (moveNextStart || i == 1 || i == count - 1) p = p2;
    }
    stroker.Stroke(p.x, p.y, points[0].x, points[0].y);
}

namespace {

// The cosmetic stroker's curves: split in halves until flat enough, six
// times at most, then stroked as lines.
struct CubicPoints {
    // Each split needs three more places than the curve it divides: six levels take 18, and the
    // last curve four.
    PointF p[3 * 6 + 4];
};

// Halves the curve in place: points 0 to 3 become one half and 3 to 6 the other. For x values 0,
// 0, 8, 8 the result is 0, 0, 2, 4 and 4, 6, 8, 8.
void SplitCubic(PointF* points) {
    const double half = .5;
    double a, b, c, d;
    points[6].x = points[3].x;
    // The old inner points are saved first, since their places are overwritten before they are
    // used for the last time.
    c = points[1].x;
    d = points[2].x;
    points[1].x = a = (points[0].x + c) * half;
    points[5].x = b = (points[3].x + d) * half;
    c = (c + d) * half;
    points[2].x = a = (a + c) * half;
    points[4].x = b = (b + c) * half;
    points[3].x = (a + b) * half;
    points[6].y = points[3].y;
    c = points[1].y;
    d = points[2].y;
    points[1].y = a = (points[0].y + c) * half;
    points[5].y = b = (points[3].y + d) * half;
    c = (c + d) * half;
    points[2].y = a = (a + c) * half;
    points[4].y = b = (b + c) * half;
    points[3].y = (a + b) * half;
}

// The points lie backwards, with the curve's start in points[3], so the half at points + 3 comes
// first. The halves must be stroked in this order, because the stroker fits each line to the one
// before.
void RenderCubicSubdivision(CosmeticStroker& stroker, PointF* points, int level) {
    if (level) {
        const double dx = points[3].x - points[0].x;
        const double dy = points[3].y - points[0].y;
        const double len = .25 * (std::abs(dx) + std::abs(dy));
        // Compares the distance of both inner points from the chord, times its length, with a
        // quarter of |dx| + |dy|; that asks for a split once a point is roughly a quarter of a
        // pixel off.
        if (std::abs(dx * (points[0].y - points[2].y) - dy * (points[0].x - points[2].x)) >= len ||
            std::abs(dx * (points[0].y - points[1].y) - dy * (points[0].x - points[1].x)) >= len) {
            SplitCubic(points);
            --level;
            RenderCubicSubdivision(stroker, points + 3, level);
            RenderCubicSubdivision(stroker, points, level);
            return;
        }
    }
    stroker.Stroke(points[3].x, points[3].y, points[0].x, points[0].y);
}

}  // namespace

// Strokes each subpath as a chain of its own. In a path, a curve takes three elements in a row:
// two control points and the end.
void CosmeticPath(const Path& path, const ClipBox& device, SpanSink& sink) {
    CosmeticStroker stroker(device, sink);
    std::size_t i = 0;
    while (i < path.elements.size()) {
        // One subpath: from its move to the next.
        std::size_t end = i + 1;
        while (end < path.elements.size() && path.elements[end].kind != Path::Kind::Move) ++end;
        PointF p = path.elements[i].p;
        stroker.lastX = INT_MIN;
        stroker.lastY = INT_MIN;
        const PointF last = path.elements[end - 1].p;
        // Closed means that it ends exactly on its starting point; only then is the joint at the
        // start worked out from the last edge.
        const bool closed = end - i > 1 && p.x == last.x && p.y == last.y;
        if (closed) {
            // For a curve this is the second control point, which gives the direction in which the
            // curve arrives.
            const PointF p1 = path.elements[end - 2].p;
            stroker.CalculateLastPoint(p1.x, p1.y, last.x, last.y);
        }
        for (std::size_t k = i + 1; k < end;) {
            const Path::Element& e = path.elements[k];
            if (e.kind == Path::Kind::Line) {
                stroker.Stroke(p.x, p.y, e.p.x, e.p.y);
                p = e.p;
                ++k;
            } else {
                CubicPoints cubic;
                // Filled backwards, as RenderCubicSubdivision expects.
                cubic.p[3] = p;
                cubic.p[2] = e.p;
                cubic.p[1] = path.elements[k + 1].p;
                cubic.p[0] = path.elements[k + 2].p;
                RenderCubicSubdivision(stroker, cubic.p, 6);
                p = path.elements[k + 2].p;
                k += 3;
            }
        }
        i = end;
    }
}

// Ends the contour in progress first. The last contour has no following MoveTo and needs its own
// Close, as FillOutline reads only contours listed in contourEnds.
void Outline::MoveTo(PointF p) {
    Close();
    points.push_back(p);
}

void Outline::LineTo(PointF p) {
    points.push_back(p);
}

// Repeats the first point at the end unless it is there already, and notes the index of the last
// point. Without new points since the previous contour it does nothing, so a second call is
// harmless.
void Outline::Close() {
    const int start = contourEnds.empty() ? 0 : contourEnds.back() + 1;
    const int size = static_cast<int>(points.size());
    if (size <= start) return;
    const PointF first = points[static_cast<std::size_t>(start)];
    const PointF last = points.back();
    if (first.x != last.x || first.y != last.y) points.push_back(first);
    contourEnds.push_back(static_cast<int>(points.size()) - 1);
}

// Rounds the points to 26.6, feeds each contour's edges to a ScanConverter and lets it paint. No
// edge is added from a contour's last point to its first, so the contours have to come closed.
void FillOutline(const Outline& outline, bool evenOdd, const ClipBox& clip, SpanSink& sink) {
    if (outline.points.size() < 3 || outline.contourEnds.empty()) return;
    std::vector<long> xs(outline.points.size());
    std::vector<long> ys(outline.points.size());
    for (std::size_t i = 0; i < outline.points.size(); ++i) {
        xs[i] = static_cast<long>(std::lround(outline.points[i].x * 64));
        ys[i] = static_cast<long>(std::lround(outline.points[i].y * 64));
    }
    const long minY = *std::min_element(ys.begin(), ys.end());
    const long maxY = *std::max_element(ys.begin(), ys.end());
    // The first and last row whose centres the shape can reach, by the same rounding as in
    // MergeLine.
    const int topBound = std::max(clip.top, static_cast<int>((minY + 32) >> 6));
    const int bottomBound = std::min(clip.bottom, static_cast<int>((maxY - 32) >> 6));
    if (topBound > bottomBound) return;
    ScanConverter converter(topBound, bottomBound, clip.left, clip.right, evenOdd, sink);
    int first = 0;
    for (const int last : outline.contourEnds) {
        for (int j = first; j < last; ++j)
            converter.MergeLine(xs[static_cast<std::size_t>(j)], ys[static_cast<std::size_t>(j)],
                                xs[static_cast<std::size_t>(j) + 1],
                                ys[static_cast<std::size_t>(j) + 1]);
        first = last + 1;
    }
    converter.End();
}

// Walks a quarter of the ellipse from the top centre to the side, and EllipsePoints mirrors each
// step. The sign of d says whether the point midway between the two candidate pixels lies inside
// the ellipse (negative) or not; it is updated by differences. Either sink may be null to leave
// out the outline or the fill.
void MidpointEllipse(int rx, int ry, int rw, int rh, const ClipBox& clip, SpanSink* pen,
                     SpanSink* brush) {
    const double a = static_cast<double>(rw) / 2;
    const double b = static_cast<double>(rh) / 2;
    double d = b * b - (a * a * b) + 0.25 * a * a;
    int x = 0;
    int y = (rh + 1) / 2;
    int startx = x;
    // The flat part: x advances every time, and the pixels of a row are gathered from startx until
    // y drops, so that a row is sent as one run.
    while (a * a * (2 * y - 1) > 2 * b * b * (x + 1)) {
        if (d < 0) {
            d += b * b * (2 * x + 3);
            ++x;
        } else {
            d += b * b * (2 * x + 3) + a * a * (-2 * y + 2);
            EllipsePoints(startx, y, x - startx + 1, rx, ry, rw, rh, clip, pen, brush);
            startx = ++x;
            --y;
        }
    }
    // The run still open when the flat part ends.
    EllipsePoints(startx, y, x - startx + 1, rx, ry, rw, rh, clip, pen, brush);
    // In the steep part y advances every time, so d is set up anew for the point half a column
    // further and one row down.
    d = b * b * (x + 0.5) * (x + 0.5) + a * a * ((y - 1) * (y - 1) - b * b);
    // With an even rh the last step is the centre row, its own mirror image; with an odd one, row
    // 1 already has its mirror image directly below it.
    const int miny = rh & 0x1;
    while (y > miny) {
        if (d < 0) {
            d += b * b * (2 * x + 2) + a * a * (-2 * y + 3);
            ++x;
        } else {
            d += a * a * (-2 * y + 3);
        }
        --y;
        EllipsePoints(x, y, 1, rx, ry, rw, rh, clip, pen, brush);
    }
}

namespace {

// True for a difference under 1/64 pixel, as the product is cut to 0.
bool Same26Dot6(double p1, double p2) {
    return static_cast<int>((p2 - p1) * 64.) == 0;
}

PointF SnapTo26Dot6(PointF p) {
    return {std::floor(p.x * 64) * (1 / 64.), std::floor(p.y * 64) * (1 / 64.)};
}

// An edge without height gets a huge slope instead of a division by zero; SafeToFixed then limits
// it to the range of the type.
double SafeDivide(double x, double y) {
    if (y == 0) return x > 0 ? 1e20 : -1e20;
    return x / y;
}

// Converting a double that does not fit an integer type is undefined, hence the limits.
Fixed SafeToFixed(double x) {
    const double tmp = x * 65536.;
    if (tmp > static_cast<double>(LLONG_MAX)) return LLONG_MAX;
    if (tmp < static_cast<double>(LLONG_MIN)) return LLONG_MIN;
    return static_cast<Fixed>(tmp);
}

}  // namespace

void WideLine(PointF a, PointF b, double width, const ClipBox& clip, SpanSink& sink) {
    if ((a.x == b.x && a.y == b.y) || !(width > 0.0) || clip.right < clip.left ||
        clip.bottom < clip.top)
        return;
    PointF pa = a;
    PointF pb = b;
    // How far the thickness reaches sideways from the centre line; the clip is widened by it, so
    // that a cut end stays out of sight.
    const PointF offs{std::abs(b.y - a.y) * width * 0.5, std::abs(b.x - a.x) * width * 0.5};
    const double clipLeft = clip.left - offs.x;
    const double clipTop = clip.top - offs.y;
    const double clipRight = clip.right + 1 + offs.x;
    const double clipBottom = clip.bottom + 1 + offs.y;
    auto contains = [&](PointF p) {
        return p.x >= clipLeft && p.x <= clipRight && p.y >= clipTop && p.y <= clipBottom;
    };
    if (!contains(pa) || !contains(pb)) {
        double t1 = 0;
        double t2 = 1;
        const double o[2] = {pa.x, pa.y};
        const double d[2] = {pb.x - pa.x, pb.y - pa.y};
        const double low[2] = {clipLeft, clipTop};
        const double high[2] = {clipRight, clipBottom};
        // t1 and t2 enclose the visible part of the line as fractions of its length, narrowed for
        // x and then for y. An empty range means that nothing is visible.
        for (int i = 0; i < 2; ++i) {
            if (d[i] == 0) {
                if (o[i] <= low[i] || o[i] >= high[i]) return;
                continue;
            }
            const double dInv = 1 / d[i];
            double tLow = (low[i] - o[i]) * dInv;
            double tHigh = (high[i] - o[i]) * dInv;
            // A line running towards smaller coordinates meets the high bound first.
            if (tLow > tHigh) std::swap(tLow, tHigh);
            if (t1 < tLow) t1 = tLow;
            if (t2 > tHigh) t2 = tHigh;
            if (t1 >= t2) return;
        }
        const PointF npa{pa.x + (pb.x - pa.x) * t1, pa.y + (pb.y - pa.y) * t1};
        const PointF npb{pa.x + (pb.x - pa.x) * t2, pa.y + (pb.y - pa.y) * t2};
        pa = npa;
        pb = npb;
    }
    {
        const double w0 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
        const double w = (pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y);
        if (w == 0) return;
        // The cut line is shorter, so the ratio has to grow to keep the thickness: 20 cut to 10
        // turns 0.1 into 0.2, still 2 pixels.
        width *= std::sqrt(w0 / w);
    }
    // A horizontal line becomes the upright line covering the same rectangle. (0, 5) to (20, 5)
    // with 0.1 turns into (10, 4) to (10, 6) with width 10, and the next branch then draws it.
    if (Same26Dot6(pa.y, pb.y)) {
        const double x = (pa.x + pb.x) * 0.5f;
        const double dx = std::abs(pb.x - pa.x) * 0.5f;
        const double y = pa.y;
        const double dy = width * dx;
        pa = {x, y - dy};
        pb = {x, y + dy};
        width = 1 / width;
    }
    if (Same26Dot6(pa.x, pb.x)) {
        if (pa.y > pb.y) std::swap(pa, pb);
        const double dy = pb.y - pa.y;
        const double halfWidth = 0.5f * width * dy;
        double left = pa.x - halfWidth;
        double right = pa.x + halfWidth;
        left =
            std::clamp(left, static_cast<double>(clip.left), static_cast<double>(clip.right + 1));
        right =
            std::clamp(right, static_cast<double>(clip.left), static_cast<double>(clip.right + 1));
        pa.y =
            std::clamp(pa.y, static_cast<double>(clip.top), static_cast<double>(clip.bottom + 1));
        pb.y =
            std::clamp(pb.y, static_cast<double>(clip.top), static_cast<double>(clip.bottom + 1));
        if (Same26Dot6(left, right) || Same26Dot6(pa.y, pb.y)) return;
        // Takes the rows and columns whose centres are covered: from 4 to 6 these are rows 4 and
        // 5.
        const int iTop = static_cast<int>(pa.y + 0.5f);
        // A cast cuts towards zero and would make row 0 of a bottom edge just above the first
        // centre; -1 leaves the range empty.
        const int iBottom = pb.y < 0.5f ? -1 : static_cast<int>(pb.y - 0.5f);
        const int iLeft = static_cast<int>(left + 0.5f);
        const int iRight = right < 0.5f ? -1 : static_cast<int>(right - 0.5f);
        const int iWidth = iRight - iLeft + 1;
        if (iWidth <= 0) return;
        for (int y = iTop; y <= iBottom; ++y) sink.Span(iLeft, y, iWidth);
        return;
    }

    if (pa.y > pb.y) std::swap(pa, pb);
    PointF delta{pb.x - pa.x, pb.y - pa.y};
    delta.x *= 0.5f * width;
    delta.y *= 0.5f * width;
    // The line's direction turned by a quarter and half the thickness long; adding and subtracting
    // it at both ends gives the four corners.
    const PointF perp{delta.y, -delta.x};
    PointF top, left, right, bottom;
    // Which corner is the top or the left one depends on whether the line leans right or left.
    if (pa.x < pb.x) {
        top = {pa.x + perp.x, pa.y + perp.y};
        left = {pa.x - perp.x, pa.y - perp.y};
        right = {pb.x + perp.x, pb.y + perp.y};
        bottom = {pb.x - perp.x, pb.y - perp.y};
    } else {
        top = {pa.x - perp.x, pa.y - perp.y};
        left = {pb.x - perp.x, pb.y - perp.y};
        right = {pa.x + perp.x, pa.y + perp.y};
        bottom = {pb.x + perp.x, pb.y + perp.y};
    }
    top = SnapTo26Dot6(top);
    bottom = SnapTo26Dot6(bottom);
    left = SnapTo26Dot6(left);
    right = SnapTo26Dot6(right);

    const double topLeftSlope = SafeDivide(left.x - top.x, left.y - top.y);
    const double bottomLeftSlope = SafeDivide(bottom.x - left.x, bottom.y - left.y);
    const double topRightSlope = SafeDivide(right.x - top.x, right.y - top.y);
    const double bottomRightSlope = SafeDivide(bottom.x - right.x, bottom.y - right.y);
    const Fixed topLeftSlopeFP = SafeToFixed(topLeftSlope);
    const Fixed topRightSlopeFP = SafeToFixed(topRightSlope);
    const Fixed bottomLeftSlopeFP = SafeToFixed(bottomLeftSlope);
    const Fixed bottomRightSlopeFP = SafeToFixed(bottomRightSlope);

    const int iTop = static_cast<int>(top.y + 0.5f);
    // The last rows whose centres still lie above the left and the right corner; there the edge on
    // that side changes.
    int iLeft = left.y < 0.5f ? -1 : static_cast<int>(left.y - 0.5f);
    int iRight = right.y < 0.5f ? -1 : static_cast<int>(right.y - 0.5f);
    int iBottom = bottom.y < 0.5f ? -1 : static_cast<int>(bottom.y - 0.5f);
    int iMiddle = std::min(iLeft, iRight);

    // Left edges carry half a pixel more and right edges half a pixel less, so the whole parts are
    // the first and the last column whose centres are inside. The lower edges start one row after
    // their corner, hence the 1.5.
    Fixed leftIntersectAf = SafeToFixed(top.x + 0.5f + (iTop + 0.5f - top.y) * topLeftSlope);
    Fixed leftIntersectBf = SafeToFixed(left.x + 0.5f + (iLeft + 1.5f - left.y) * bottomLeftSlope);
    Fixed rightIntersectAf = SafeToFixed(top.x - 0.5f + (iTop + 0.5f - top.y) * topRightSlope);
    Fixed rightIntersectBf =
        SafeToFixed(right.x - 0.5f + (iRight + 1.5f - right.y) * bottomRightSlope);

    int y = iTop;
    // Paints the rows from y up to and including `next` between one left and one right edge. The
    // edge positions are references and keep their progress, so an edge used by two bands goes on
    // where it stopped.
    auto segment = [&](int next, Fixed& li, Fixed& ri, Fixed ls, Fixed rs) {
        const int ny = std::min(next + 1, clip.top);
        // Rows above the clip are passed in one go, with the edges moved by as many steps.
        if (y < ny) {
            li += ls * (ny - y);
            ri += rs * (ny - y);
            y = ny;
        }
        if (next > clip.bottom) next = clip.bottom;
        for (; y <= next; ++y) {
            const int x1 = std::max(static_cast<int>(li >> 16), clip.left);
            const int x2 = std::min(static_cast<int>(ri >> 16), clip.right);
            if (x2 >= x1) sink.Span(x1, y, x2 - x1 + 1);
            li += ls;
            ri += rs;
        }
    };
    // The order of these four calls matters, as y runs through them. Of the two middle ones at
    // most one paints: iRight lies past iMiddle if the left corner came first, iLeft if the right
    // one did.
    segment(iMiddle, leftIntersectAf, rightIntersectAf, topLeftSlopeFP, topRightSlopeFP);
    segment(iRight, leftIntersectBf, rightIntersectAf, bottomLeftSlopeFP, topRightSlopeFP);
    segment(iLeft, leftIntersectAf, rightIntersectBf, topLeftSlopeFP, bottomRightSlopeFP);
    segment(iBottom, leftIntersectBf, rightIntersectBf, bottomLeftSlopeFP, bottomRightSlopeFP);
}

}  // namespace kopa::raster

namespace kopa::raster {

namespace {

// ---- Geometry as the painter's own point, line and curve types do it ----

bool FuzzyCompare(double p1, double p2) {
    // The tolerance is relative, so 0 equals nothing but 0 here; PointsEqual turns to FuzzyIsNull
    // for such values.
    return std::abs(p1 - p2) * 1000000000000. <= std::min(std::abs(p1), std::abs(p2));
}

bool FuzzyIsNull(double d) {
    return std::abs(d) <= 0.000000000001;
}

PointF operator+(PointF a, PointF b) {
    return {a.x + b.x, a.y + b.y};
}
PointF operator-(PointF a, PointF b) {
    return {a.x - b.x, a.y - b.y};
}
PointF operator*(PointF a, double k) {
    return {a.x * k, a.y * k};
}
PointF operator*(double k, PointF a) {
    return {a.x * k, a.y * k};
}
PointF operator/(PointF a, double k) {
    return {a.x / k, a.y / k};
}

bool PointsEqual(PointF a, PointF b) {
    auto same = [](double p, double q) {
        return (!p || !q) ? FuzzyIsNull(p - q) : FuzzyCompare(p, q);
    };
    return same(a.x, b.x) && same(a.y, b.y);
}

// A directed line from p1 to p2. Where only a direction is wanted, it starts at (0, 0) and p2 is
// the vector.
struct LineF {
    PointF p1;
    PointF p2;

    double Dx() const { return p2.x - p1.x; }
    double Dy() const { return p2.y - p1.y; }
    double Length() const { return std::hypot(Dx(), Dy()); }
    bool IsNull() const { return FuzzyCompare(p1.x, p2.x) && FuzzyCompare(p1.y, p2.y); }
    // Turns the direction (dx, dy) into (dy, -dx); for a line to the right that points up, as y
    // grows downwards. The stroker offsets to this side.
    LineF NormalVector() const { return {p1, p1 + PointF{Dy(), -Dx()}}; }
    // Divides by the length, so the line must not be null.
    LineF UnitVector() const {
        const double x = Dx();
        const double y = Dy();
        const double len = std::hypot(x, y);
        return {p1, {p1.x + x / len, p1.y + y / len}};
    }
    void SetLength(double len) {
        const double oldLength = Length();
        if (oldLength > 0) p2 = {p1.x + len * (Dx() / oldLength), p1.y + len * (Dy() / oldLength)};
    }
    void Translate(PointF d) {
        p1 = p1 + d;
        p2 = p2 + d;
    }
    // In degrees from 0 up to but not including 360, counterclockwise on the screen because dy is
    // negated.
    double Angle() const {
        const double theta = std::atan2(-Dy(), Dx()) * (180 / std::numbers::pi);
        const double normalized = theta < 0 ? theta + 360 : theta;
        return FuzzyCompare(normalized, 360) ? 0 : normalized;
    }
    double AngleTo(const LineF& l) const {
        if (IsNull() || l.IsNull()) return 0;
        const double delta = l.Angle() - Angle();
        const double normalized = delta < 0 ? delta + 360 : delta;
        return FuzzyCompare(delta, 360) ? 0 : normalized;
    }
    enum Intersection { None, Bounded, Unbounded };
    // Bounded when the lines cross within both their lengths, Unbounded when only their extensions
    // meet. `point` is written in both cases, but left untouched for None, that is for parallel
    // lines.
    Intersection Intersects(const LineF& l, PointF* point) const {
        const PointF a = p2 - p1;
        const PointF b = l.p1 - l.p2;
        const PointF c = p1 - l.p1;
        const double denominator = a.y * b.x - a.x * b.y;
        if (denominator == 0 || !std::isfinite(denominator)) return None;
        const double reciprocal = 1 / denominator;
        const double na = (b.y * c.x - b.x * c.y) * reciprocal;
        *point = p1 + a * na;
        if (na < 0 || na > 1) return Unbounded;
        const double nb = (a.x * c.y - a.y * c.x) * reciprocal;
        if (nb < 0 || nb > 1) return Unbounded;
        return Bounded;
    }
};

struct Bezier {
    double x1, y1, x2, y2, x3, y3, x4, y4;

    static Bezier FromPoints(PointF a, PointF b, PointF c, PointF d) {
        return {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y};
    }
    PointF Pt1() const { return {x1, y1}; }
    PointF Pt2() const { return {x2, y2}; }
    PointF Pt3() const { return {x3, y3}; }
    PointF Pt4() const { return {x4, y4}; }

    PointF PointAt(double t) const {
        const double mt = 1. - t;
        double x, y;
        {
            double a = x1 * mt + x2 * t;
            double b = x2 * mt + x3 * t;
            const double c = x3 * mt + x4 * t;
            a = a * mt + b * t;
            b = b * mt + c * t;
            x = a * mt + b * t;
        }
        {
            double a = y1 * mt + y2 * t;
            double b = y2 * mt + y3 * t;
            const double c = y3 * mt + y4 * t;
            a = a * mt + b * t;
            b = b * mt + c * t;
            y = a * mt + b * t;
        }
        return {x, y};
    }
    // The normal belonging to the curve's direction at t. It is not of unit length and can be zero
    // where control points coincide.
    PointF NormalVector(double t) const {
        const double mt = 1. - t;
        const double a = mt * mt;
        const double b = t * mt;
        const double c = t * t;
        return {(y2 - y1) * a + (y3 - y2) * b + (y4 - y3) * c,
                -(x2 - x1) * a - (x3 - x2) * b - (x4 - x3) * c};
    }
    // If the first control point sits on the start, the next distinct point gives the direction.
    LineF StartTangent() const {
        LineF tangent{Pt1(), Pt2()};
        if (tangent.IsNull()) tangent = {Pt1(), Pt3()};
        if (tangent.IsNull()) tangent = {Pt1(), Pt4()};
        return tangent;
    }
    // Cuts at t = 0.5; the first result is the half with the start, and both share the point m.
    std::pair<Bezier, Bezier> Split() const {
        const auto mid = [](PointF l, PointF r) { return (l + r) * .5; };
        const PointF m12 = mid(Pt1(), Pt2());
        const PointF m23 = mid(Pt2(), Pt3());
        const PointF m34 = mid(Pt3(), Pt4());
        const PointF m12_23 = mid(m12, m23);
        const PointF m23_34 = mid(m23, m34);
        const PointF m = mid(m12_23, m23_34);
        return {FromPoints(Pt1(), m12, m12_23, m), FromPoints(m, m23_34, m34, Pt4())};
    }
    // Appends the curve as line ends, without its start, which the caller must already have in the
    // polygon. Pieces wait on a stack: each split lowers the level by one from 9, so ten places
    // are enough.
    void AddToPolygon(std::vector<PointF>& polygon, double threshold) const {
        Bezier beziers[10];
        int levels[10];
        beziers[0] = *this;
        levels[0] = 9;
        int top = 0;
        while (top >= 0) {
            Bezier* b = &beziers[top];
            const double y4y1 = b->y4 - b->y1;
            const double x4x1 = b->x4 - b->x1;
            double l = std::abs(x4x1) + std::abs(y4y1);
            double d;
            // Adds up how far both control points stand off the chord, scaled by its length. On a
            // chord too short to give a direction, their distances from the start are used
            // instead.
            if (l > 1.) {
                d = std::abs((x4x1) * (b->y1 - b->y2) - (y4y1) * (b->x1 - b->x2)) +
                    std::abs((x4x1) * (b->y1 - b->y3) - (y4y1) * (b->x1 - b->x3));
            } else {
                d = std::abs(b->x1 - b->x2) + std::abs(b->y1 - b->y2) + std::abs(b->x1 - b->x3) +
                    std::abs(b->y1 - b->y3);
                l = 1.;
            }
            if (d < threshold * l || levels[top] == 0) {
                polygon.push_back({b->x4, b->y4});
                --top;
            } else {
                // The first half goes on top of the stack and is finished first, which keeps the
                // points in order along the curve.
                std::tie(b[1], b[0]) = b->Split();
                levels[top + 1] = --levels[top];
                ++top;
            }
        }
    }
    // Width and height of the control points' bounding box.
    std::pair<double, double> BoundsSize() const {
        return {std::max({x1, x2, x3, x4}) - std::min({x1, x2, x3, x4}),
                std::max({y1, y2, y3, y4}) - std::min({y1, y2, y3, y4})};
    }
    int Shifted(Bezier* curveSegments, int maxSegments, double offset, float threshold) const;
};

// What Shifted does with a piece: take the offset curve, drop the piece, halve it and try again,
// or put an arc in its place.
enum class ShiftResult { Ok, Discard, Split, Circle };

// Checks the offset curve at a quarter, a half and three quarters. With offset 2 and threshold
// 0.25 the squared distance has to lie between 3 and 5, and the points may stray at most 0.5 from
// the normal.
ShiftResult GoodOffset(const Bezier* b1, const Bezier* b2, double offset, double threshold) {
    const double o2 = offset * offset;
    const double maxDistLine = threshold * offset * offset;
    const double maxDistNormal = threshold * offset;
    const int divisions = 4;
    const double spacing = 1.0 / divisions;
    double t = spacing;
    for (int i = 1; i < divisions; ++i, t += spacing) {
        const PointF p1 = b1->PointAt(t);
        const PointF p2 = b2->PointAt(t);
        double d = (p1.x - p2.x) * (p1.x - p2.x) + (p1.y - p2.y) * (p1.y - p2.y);
        if (std::abs(d - o2) > maxDistLine) return ShiftResult::Split;
        const PointF normalPoint = b1->NormalVector(t);
        const double l = std::abs(normalPoint.x) + std::abs(normalPoint.y);
        if (l != 0.0) {
            d = std::abs(normalPoint.x * (p1.y - p2.y) - normalPoint.y * (p1.x - p2.x)) / l;
            if (d > maxDistNormal) return ShiftResult::Split;
        }
    }
    return ShiftResult::Ok;
}

ShiftResult Shift(const Bezier* orig, Bezier* shifted, double offset, double threshold) {
    // Coinciding control points have no direction between them, so only distinct ones are kept and
    // map says which one each stands for. If the first two coincide, np is 3 and map is 0, 0, 1,
    // 2.
    int map[4];
    const bool p1p2 = FuzzyCompare(orig->x1, orig->x2) && FuzzyCompare(orig->y1, orig->y2);
    const bool p2p3 = FuzzyCompare(orig->x2, orig->x3) && FuzzyCompare(orig->y2, orig->y3);
    const bool p3p4 = FuzzyCompare(orig->x3, orig->x4) && FuzzyCompare(orig->y3, orig->y4);
    PointF points[4];
    int np = 0;
    points[np] = orig->Pt1();
    map[0] = 0;
    ++np;
    if (!p1p2) points[np++] = orig->Pt2();
    map[1] = np - 1;
    if (!p2p3) points[np++] = orig->Pt3();
    map[2] = np - 1;
    if (!p3p4) points[np++] = orig->Pt4();
    map[3] = np - 1;
    if (np == 1) return ShiftResult::Discard;

    const auto [bw, bh] = orig->BoundsSize();
    if (np == 4 && bw < .1 * offset && bh < .1 * offset) {
        const double l = (orig->x1 - orig->x2) * (orig->x1 - orig->x2) +
                         (orig->y1 - orig->y2) * (orig->y1 - orig->y2) * (orig->x3 - orig->x4) *
                             (orig->x3 - orig->x4) +
                         (orig->y3 - orig->y4) * (orig->y3 - orig->y4);
        const double dot = (orig->x1 - orig->x2) * (orig->x3 - orig->x4) +
                           (orig->y1 - orig->y2) * (orig->y3 - orig->y4);
        if (dot < 0 && dot * dot < 0.8 * l) return ShiftResult::Circle;
    }

    PointF shiftedPoints[4];
    const LineF prev{{0, 0}, points[1] - points[0]};
    if (!prev.Length()) return ShiftResult::Discard;
    PointF prevNormal = prev.NormalVector().UnitVector().p2;
    shiftedPoints[0] = points[0] + offset * prevNormal;
    for (int i = 1; i < np - 1; ++i) {
        const LineF next{{0, 0}, points[i + 1] - points[i]};
        const PointF nextNormal = next.NormalVector().UnitVector().p2;
        const PointF normalSum = prevNormal + nextNormal;
        // One plus the cosine of the angle between the two normals. Dividing their sum by it puts
        // an inner point where both shifted sides meet; at a right angle r is 1 and the shift is
        // offset times the sum.
        const double r = 1.0 + prevNormal.x * nextNormal.x + prevNormal.y * nextNormal.y;
        // The sides run back on each other and would meet nowhere, so the division is avoided.
        if (FuzzyIsNull(r)) {
            shiftedPoints[i] = points[i] + offset * prevNormal;
        } else {
            const double k = offset / r;
            shiftedPoints[i] = points[i] + k * normalSum;
        }
        prevNormal = nextNormal;
    }
    shiftedPoints[np - 1] = points[np - 1] + offset * prevNormal;
    *shifted = Bezier::FromPoints(shiftedPoints[map[0]], shiftedPoints[map[1]],
                                  shiftedPoints[map[2]], shiftedPoints[map[3]]);
    // With two distinct points the curve is straight and its offset exact; otherwise the result
    // has to be checked.
    if (np > 2) return GoodOffset(orig, shifted, offset, threshold);
    return ShiftResult::Ok;
}

constexpr double Kappa = 0.5522847498;

// Writes two curves at o that follow an arc around a piece tiny against the offset, or returns
// false, writing nothing, if an end has no direction. The caller makes sure that two places are
// free.
bool AddCircle(const Bezier* b, double offset, Bezier* o) {
    PointF normals[3];
    normals[0] = {b->y2 - b->y1, b->x1 - b->x2};
    double dist = std::sqrt(normals[0].x * normals[0].x + normals[0].y * normals[0].y);
    if (FuzzyIsNull(dist)) return false;
    normals[0] = normals[0] / dist;
    normals[2] = {b->y4 - b->y3, b->x3 - b->x4};
    dist = std::sqrt(normals[2].x * normals[2].x + normals[2].y * normals[2].y);
    if (FuzzyIsNull(dist)) return false;
    normals[2] = normals[2] / dist;
    normals[1] = {b->x1 - b->x2 - b->x3 + b->x4, b->y1 - b->y2 - b->y3 + b->y4};
    normals[1] =
        normals[1] / (-1 * std::sqrt(normals[1].x * normals[1].x + normals[1].y * normals[1].y));
    double angles[2];
    double sign = 1.;
    for (int i = 0; i < 2; ++i) {
        double cosA = normals[i].x * normals[i + 1].x + normals[i].y * normals[i + 1].y;
        // Rounding can push the cosine just past 1, for which acos has no result.
        if (cosA > 1.) cosA = 1.;
        if (cosA < -1.) cosA = -1;
        angles[i] = std::acos(cosA) * std::numbers::inv_pi;
    }
    // The angles are fractions of a half turn. If they add up to more than one, the middle normal
    // points to the wrong side; it is turned round and the angles are taken from there.
    if (angles[0] + angles[1] > 1.) {
        normals[1] = normals[1] * -1.0;
        angles[0] = 1. - angles[0];
        angles[1] = 1. - angles[1];
        sign = -1.;
    }
    PointF circle[3];
    circle[0] = b->Pt1() + normals[0] * offset;
    circle[1] = PointF{0.5 * (b->x1 + b->x4), 0.5 * (b->y1 + b->y4)} + normals[1] * offset;
    circle[2] = b->Pt4() + normals[2] * offset;
    for (int i = 0; i < 2; ++i) {
        // For a quarter circle the angle is 0.5, and the handle is Kappa times the offset.
        const double kappa = 2.0 * Kappa * sign * offset * angles[i];
        o->x1 = circle[i].x;
        o->y1 = circle[i].y;
        o->x2 = circle[i].x - normals[i].y * kappa;
        o->y2 = circle[i].y + normals[i].x * kappa;
        o->x3 = circle[i + 1].x + normals[i + 1].y * kappa;
        o->y3 = circle[i + 1].y - normals[i + 1].x * kappa;
        o->x4 = circle[i + 1].x;
        o->y4 = circle[i + 1].y;
        ++o;
    }
    return true;
}

}  // namespace

// Writes the curve moved sideways by `offset` to curveSegments and returns how many pieces that
// took, 0 if all its points coincide. Pieces are tried from a stack, the first half on top, so the
// output follows the curve.
int Bezier::Shifted(Bezier* curveSegments, int maxSegments, double offset, float threshold) const {
    if (FuzzyCompare(x1, x2) && FuzzyCompare(x1, x3) && FuzzyCompare(x1, x4) &&
        FuzzyCompare(y1, y2) && FuzzyCompare(y1, y3) && FuzzyCompare(y1, y4))
        return 0;
    --maxSegments;
    Bezier beziers[10];
    Bezier* b;
    Bezier* o;
redo:
    beziers[0] = *this;
    b = beziers;
    o = curveSegments;
    while (b >= beziers) {
        const int stackSegments = static_cast<int>(b - beziers) + 1;
        // Stack or output would run out of room. Everything starts again with a looser threshold:
        // from 0.25 it goes to 0.375 and on to about 1.9, and the next raise passes 2 and gives
        // up.
        if ((stackSegments == 10) || (o - curveSegments == maxSegments - stackSegments)) {
            threshold *= 1.5f;
            if (threshold > 2.0f) goto give_up;
            goto redo;
        }
        const ShiftResult res = Shift(b, o, offset, threshold);
        if (res == ShiftResult::Discard) {
            --b;
        } else if (res == ShiftResult::Ok) {
            ++o;
            --b;
        } else if (res == ShiftResult::Circle && maxSegments - (o - curveSegments) >= 2) {
            if (AddCircle(b, offset, o)) o += 2;
            --b;
        } else {
            std::tie(b[1], b[0]) = b->Split();
            ++b;
        }
    }
// The pieces still on the stack are taken as they are. Each adds at most one curve, and the test
// above has kept that many places free.
give_up:
    while (b >= beziers) {
        const ShiftResult res = Shift(b, o, offset, threshold);
        if (res == ShiftResult::Ok || res == ShiftResult::Split) ++o;
        --b;
    }
    return static_cast<int>(o - curveSegments);
}

namespace {

// ---- The stroker: a path's outline offset to both sides, mitred ----

class Stroker {
  public:
    Stroker(double width, double flatness) : strokeWidth(width), curveThreshold(flatness) {}

    void MoveTo(PointF p) {
        // A subpath of a single move has nothing to stroke and is dropped.
        if (elements.size() > 1) ProcessCurrentSubpath();
        elements.clear();
        elements.push_back({Path::Kind::Move, p});
    }
    void LineTo(PointF p) { elements.push_back({Path::Kind::Line, p}); }
    void CubicTo(PointF c1, PointF c2, PointF e) {
        elements.push_back({Path::Kind::Curve, c1});
        elements.push_back({CurveData, c2});
        elements.push_back({CurveData, e});
    }
    // The last subpath is worked off only here, and a second call would write it again.
    void End() {
        if (elements.size() > 1) ProcessCurrentSubpath();
    }

    Path output;

  private:
    // Marks the second control point and the end of a curve, so that Reversed can tell where a
    // curve begins; in `output` all three points are plain Curve.
    static constexpr auto CurveData = static_cast<Path::Kind>(3);
    struct Element {
        Path::Kind kind;
        PointF p;
    };

    // The elements of the subpath backwards, as a path of its own.
    std::vector<Element> Reversed() const {
        std::vector<Element> out;
        for (int pos = static_cast<int>(elements.size()) - 1; pos >= 0; --pos) {
            Element ce = elements[static_cast<std::size_t>(pos)];
            if (pos == static_cast<int>(elements.size()) - 1) {
                ce.kind = Path::Kind::Move;
                out.push_back(ce);
                continue;
            }
            // The kind comes from the element that followed in the original order. Move A, Curve
            // c1, then c2 and e as data turn into Move e, Curve c2, then c1 and A as data.
            const Element& pe = elements[static_cast<std::size_t>(pos) + 1];
            if (pe.kind == Path::Kind::Line) {
                ce.kind = Path::Kind::Line;
            } else if (pe.kind == CurveData) {
                ce.kind = ce.kind == Path::Kind::Curve ? CurveData : Path::Kind::Curve;
            } else if (pe.kind == Path::Kind::Curve) {
                ce.kind = CurveData;
            }
            out.push_back(ce);
        }
        return out;
    }

    void ProcessCurrentSubpath() {
        LineF fwStartTangent{}, bwStartTangent{};
        const bool fwClosed = StrokeSide(elements, false, &fwStartTangent);
        const std::vector<Element> backwards = Reversed();
        // An open subpath goes on from the first side with a cap, making one contour. A closed one
        // starts a new contour, so its two sides become separate rings.
        const bool bwClosed = StrokeSide(backwards, !fwClosed, &bwStartTangent);
        // Flat caps: an open path's ends are joined straight across.
        if (!bwClosed && !fwStartTangent.IsNull()) JoinPoints(elements[0].p, fwStartTangent, true);
    }

    void EmitMoveTo(PointF p) {
        // back2 and back1 are the last two points written; the line through them is the direction
        // from which JoinPoints continues.
        back2 = back1;
        back1 = p;
        output.elements.push_back({Path::Kind::Move, p});
    }
    void EmitLineTo(PointF p) {
        back2 = back1;
        back1 = p;
        output.elements.push_back({Path::Kind::Line, p});
    }
    void EmitCubicTo(PointF c1, PointF c2, PointF e) {
        // A control point lying on the end gives no direction, so an earlier point takes the part
        // of back2.
        if (c2.x == e.x && c2.y == e.y) {
            if (c1.x == e.x && c1.y == e.y)
                back2 = back1;
            else
                back2 = c1;
        } else {
            back2 = c2;
        }
        back1 = e;
        output.elements.push_back({Path::Kind::Curve, c1});
        output.elements.push_back({Path::Kind::Curve, c2});
        output.elements.push_back({Path::Kind::Curve, e});
    }

    // `flat` for a flat cap, otherwise a mitred join.
    void JoinPoints(PointF focal, const LineF& nextLine, bool flat) {
        // The outline already stands where the next side begins, so there is nothing to join.
        if (FuzzyCompare(back1.x, nextLine.p1.x) && FuzzyCompare(back1.y, nextLine.p1.y)) return;
        const LineF prevLine{back2, back1};
        PointF isect{};
        const LineF::Intersection type = prevLine.Intersects(nextLine, &isect);
        const LineF shortCut{prevLine.p2, nextLine.p1};
        const double angle = shortCut.AngleTo(prevLine);
        if (flat) {
            // On the inner side of a turn the outline goes through the path's own corner, where
            // the offset sides cross or fold back.
            if (type == LineF::Bounded || (angle > 90 && !FuzzyCompare(angle, 90))) {
                EmitLineTo(focal);
                EmitLineTo(nextLine.p1);
                return;
            }
            EmitLineTo(nextLine.p1);
            return;
        }
        const double appliedMiterLimit = strokeWidth * MiterLimit;
        if (type == LineF::Bounded || (angle > 90 && !FuzzyCompare(angle, 90))) {
            EmitLineTo(focal);
            EmitLineTo(nextLine.p1);
            return;
        }
        const LineF miterLine{back1, isect};
        // With parallel sides, or a tip too far off, the mitre is cut: both sides are extended by
        // the limit, 8 for a stroke 4 wide, and their ends are connected.
        if (type == LineF::None || miterLine.Length() > appliedMiterLimit) {
            LineF l1 = prevLine;
            l1.SetLength(appliedMiterLimit);
            l1.Translate({prevLine.Dx(), prevLine.Dy()});
            LineF l2 = nextLine;
            l2.SetLength(appliedMiterLimit);
            l2.Translate({-l2.Dx(), -l2.Dy()});
            EmitLineTo(l1.p2);
            EmitLineTo(l2.p1);
            EmitLineTo(nextLine.p1);
        } else {
            EmitLineTo(isect);
            EmitLineTo(nextLine.p1);
        }
    }

    // Follows the path and writes its outline on the side of the normal, joining piece to piece;
    // startTangent receives the first piece for the closing joint. Returns whether the path ends
    // where it began, even if nothing was written.
    bool StrokeSide(const std::vector<Element>& path, bool capFirst, LineF* startTangent) {
        constexpr int MaxOffset = 16;
        Bezier offsetCurves[MaxOffset];
        std::size_t i = 0;
        const PointF start = path[i++].p;
        PointF prev = start;
        bool first = true;
        const double offset = strokeWidth / 2;
        while (i < path.size()) {
            const Element e = path[i++];
            if (e.kind == Path::Kind::Line) {
                LineF line{prev, e.p};
                // A line without length has no normal. It is skipped and prev stays, so the next
                // piece starts from the same point.
                if (!(line.p1.x == line.p2.x && line.p1.y == line.p2.y) &&
                    !PointsEqual(line.p1, line.p2)) {
                    LineF normal = line.NormalVector();
                    normal.SetLength(offset);
                    line.Translate({normal.Dx(), normal.Dy()});
                    if (first) {
                        if (capFirst)
                            JoinPoints(prev, line, true);
                        else
                            EmitMoveTo(line.p1);
                        *startTangent = line;
                        first = false;
                    } else {
                        JoinPoints(prev, line, false);
                    }
                    EmitLineTo(line.p2);
                    prev = e.p;
                }
            } else if (e.kind == Path::Kind::Curve) {
                const Element cp2 = path[i++];
                const Element ep = path[i++];
                const Bezier bezier = Bezier::FromPoints(prev, e.p, cp2.p, ep.p);
                const int count = bezier.Shifted(offsetCurves, MaxOffset, offset,
                                                 static_cast<float>(curveThreshold));
                if (count) {
                    // The curve's starting direction, moved onto the offset curve, is what the
                    // joint aims at.
                    LineF tangent = bezier.StartTangent();
                    tangent.Translate(offsetCurves[0].Pt1() - bezier.Pt1());
                    if (first) {
                        const PointF pt = offsetCurves[0].Pt1();
                        if (capFirst)
                            JoinPoints(prev, tangent, true);
                        else
                            EmitMoveTo(pt);
                        *startTangent = tangent;
                        first = false;
                    } else {
                        JoinPoints(prev, tangent, false);
                    }
                    for (int k = 0; k < count; ++k)
                        EmitCubicTo(offsetCurves[k].Pt2(), offsetCurves[k].Pt3(),
                                    offsetCurves[k].Pt4());
                }
                prev = ep.p;
            }
        }
        if (start.x == prev.x && start.y == prev.y) {
            if (!first) JoinPoints(prev, *startTangent, false);
            return true;
        }
        return false;
    }

    static constexpr double MiterLimit = 2;
    double strokeWidth;
    double curveThreshold;
    std::vector<Element> elements;
    PointF back1{};
    PointF back2{};
};

}  // namespace

// Flattens the path, closes each subpath and maps the points, giving contours ready for
// FillOutline. Points that come before the first Move belong to no contour and are left out. The
// last parameter is not used.
Outline MapPath(const Path& path, const Transform& transform, bool) {
    // Curves are flattened before the transformation, finely enough for it.
    const double scale = std::abs(transform.m11);
    // A quarter of a pixel after mapping: at scale 4 the curve may stray 0.0625 before it.
    const double threshold = scale == 0 ? 0.25 : 0.25 / scale;
    std::vector<PointF> points;
    std::vector<std::size_t> starts;
    std::size_t subpathStart = 0;
    auto close = [&]() {
        if (points.size() > subpathStart && !PointsEqual(points.back(), points[subpathStart]))
            points.push_back(points[subpathStart]);
    };
    for (std::size_t i = 0; i < path.elements.size(); ++i) {
        const Path::Element& e = path.elements[i];
        if (e.kind == Path::Kind::Move) {
            // A Move at the very end begins nothing and would make a contour of one point.
            if (i == path.elements.size() - 1) continue;
            close();
            subpathStart = points.size();
            starts.push_back(subpathStart);
            points.push_back(e.p);
        } else if (e.kind == Path::Kind::Line) {
            points.push_back(e.p);
        } else {
            if (points.empty()) {
                i += 2;
                continue;
            }
            const Bezier bezier = Bezier::FromPoints(points.back(), e.p, path.elements[i + 1].p,
                                                     path.elements[i + 2].p);
            bezier.AddToPolygon(points, threshold);
            i += 2;
        }
    }
    close();
    Outline outline;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : points.size();
        for (std::size_t j = starts[k]; j < end; ++j)
            outline.points.push_back(transform.Map(points[j]));
        outline.contourEnds.push_back(static_cast<int>(outline.points.size()) - 1);
    }
    return outline;
}

// Replays the path into a Stroker; the result is again a Path, with curves, to be flattened by
// MapPath.
Path StrokePath(const Path& path, double width, const Transform&) {
    // The stroker splits offset curves to a quarter of a logical pixel,
    // whatever the transformation; the outline mapper flattens them finer.
    Stroker stroker(width, 0.25);
    for (std::size_t i = 0; i < path.elements.size(); ++i) {
        const Path::Element& e = path.elements[i];
        if (e.kind == Path::Kind::Move) {
            stroker.MoveTo(e.p);
        } else if (e.kind == Path::Kind::Line) {
            stroker.LineTo(e.p);
        } else {
            stroker.CubicTo(e.p, path.elements[i + 1].p, path.elements[i + 2].p);
            i += 2;
        }
    }
    stroker.End();
    return stroker.output;
}

// Four quarter curves from the middle of the right side by way of the bottom, so clockwise on the
// screen. The last point repeats the first, which makes the subpath closed for the strokers.
Path EllipsePath(double x, double y, double w, double h) {
    Path path;
    if (w == 0 && h == 0) return path;
    const double w2 = w / 2;
    // The usual handle length for a quarter ellipse: 5.52 for a half width of 10.
    const double w2k = w2 * 0.5522847498;
    const double h2 = h / 2;
    const double h2k = h2 * 0.5522847498;
    const PointF points[13] = {
        {x + w, y + h2},       {x + w, y + h2 + h2k}, {x + w2 + w2k, y + h}, {x + w2, y + h},
        {x + w2 - w2k, y + h}, {x, y + h2 + h2k},     {x, y + h2},           {x, y + h2 - h2k},
        {x + w2 - w2k, y},     {x + w2, y},           {x + w2 + w2k, y},     {x + w, y + h2 - h2k},
        {x + w, y + h2},
    };
    path.elements.push_back({Path::Kind::Move, points[0]});
    for (int i = 1; i <= 12; ++i) path.elements.push_back({Path::Kind::Curve, points[i]});
    return path;
}

// Converts a FreeType outline into a path at `origin`. Bit 0 of a tag marks a point on the curve;
// among the others, 2 in the low bits is a cubic control point and 0 a quadratic one. Each contour
// ends where it started.
Path GlyphPath(const std::int32_t* points, const std::uint8_t* tags, int pointCount,
               const std::int16_t* contourEnds, int contourCount, PointF origin) {
    Path path;
    const double factor = 1 / 64.;
    // From 26.6 to pixels, with y negated because the font's axis points up and the screen's down.
    auto at = [&](int i) { return PointF{points[2 * i] * factor, -points[2 * i + 1] * factor}; };
    auto cubic = [&](PointF c1, PointF c2, PointF e) {
        path.elements.push_back({Path::Kind::Curve, c1});
        path.elements.push_back({Path::Kind::Curve, c2});
        path.elements.push_back({Path::Kind::Curve, e});
    };
    int i = 0;
    for (int j = 0; j < contourCount; ++j) {
        const int lastPoint = contourEnds[j];
        if (lastPoint >= pointCount) break;
        PointF start = at(i);
        if (!(tags[i] & 1)) {
            if (!(tags[lastPoint] & 1))
                start = (at(lastPoint) + start) / 2.0;
            else
                start = at(lastPoint);
        }
        start = start + origin;
        path.elements.push_back({Path::Kind::Move, start});
        PointF c[4];
        // c[0] is where the pen stands and n counts the points held; `continue` reads on until a
        // piece is complete.
        c[0] = start;
        int n = 1;
        while (i < lastPoint) {
            ++i;
            c[n] = origin + at(i);
            ++n;
            switch (tags[i] & 3) {
                case 2:
                    if (n < 4) continue;
                    // Two control points are followed by a third, so the piece ends halfway
                    // between the last two. Stepping i back reads that third one again as the
                    // start of the next piece.
                    c[3] = (c[3] + c[2]) / 2;
                    --i;
                    break;
                case 0:
                    if (n < 3) continue;
                    c[3] = (c[1] + c[2]) / 2;
                    // Raises a quadratic piece to a cubic one: (0, 0), (3, 3), (6, 0) gets the
                    // control points (2, 2) and (4, 2). c[2] has to be computed before c[1] is
                    // overwritten.
                    c[2] = (2 * c[1] + c[3]) / 3;
                    c[1] = (2 * c[1] + c[0]) / 3;
                    --i;
                    break;
                default:
                    // A point on the curve right after another is a straight line.
                    if (n == 2) {
                        path.elements.push_back({Path::Kind::Line, c[1]});
                        c[0] = c[1];
                        n = 1;
                        continue;
                    } else if (n == 3) {
                        c[3] = c[2];
                        c[2] = (2 * c[1] + c[3]) / 3;
                        c[1] = (2 * c[1] + c[0]) / 3;
                    }
                    break;
            }
            cubic(c[1], c[2], c[3]);
            c[0] = c[3];
            n = 1;
        }
        // Whatever is still held at the end of the contour is completed with its start as the end
        // point: one control point makes a quadratic piece, two a cubic one.
        if (n == 1) {
            // A closed subpath: back to its start.
            path.elements.push_back({Path::Kind::Line, start});
        } else {
            c[3] = start;
            if (n == 2) {
                c[2] = (2 * c[1] + c[3]) / 3;
                c[1] = (2 * c[1] + c[0]) / 3;
            }
            cubic(c[1], c[2], c[3]);
        }
        ++i;
    }
    return path;
}

}  // namespace kopa::raster
