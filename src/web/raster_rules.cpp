/*
 * Turns lines, polygons, filled outlines and ellipses into horizontal runs of pixels, handed to a
 * SpanSink as x, y and length. CosmeticLine and CosmeticPolygon draw through CosmeticStroker,
 * which carries its last pixel and direction from one edge to the next, so edges must be stroked
 * in order. FillOutline rounds an Outline's points to 1/64 pixel, feeds its contours to a
 * ScanConverter edge by edge and then calls End, which emits the spans. MidpointEllipse and
 * WideLine work out their runs directly. A ClipBox's right and bottom are its last column and row,
 * not one past them.
 */
#include "web/raster_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace kopa::raster {

namespace {

// ---- The cosmetic stroker: 1-pixel lines stepped along their major axis ----

int ToFixed26(double v) {
    // 26.6 fixed point, 64 units to the pixel, the fraction cut towards zero: 1.5 becomes 96.
    return static_cast<int>(v * 64.);
}

// The quotient of two 26.6 values in 16.16: 32 / 64 gives 32768, half a pixel per step. A
// numerator beyond 0x7fff would not fit in 32 bits once shifted, so it takes the 64-bit way. y
// must not be 0; the callers pass the extent along the major axis.
int FixedDiv16(int x, int y) {
    if (std::abs(x) > 0x7fff) return static_cast<int>((static_cast<long long>(x) << 16) / y);
    return static_cast<int>(static_cast<unsigned>(x) << 16) / y;
}

// XOR with an axis mask turns a direction into its opposite: TopToBottom ^ VerticalMask is 1 ^ 3 =
// 2, BottomToTop. NoDirection or a direction on the other axis gives a value equal to none of the
// four, so the reversal test in Stroke fails for it.
enum Direction : int {
    NoDirection = 0,
    TopToBottom = 0x1,
    BottomToTop = 0x2,
    LeftToRight = 0x4,
    RightToLeft = 0x8,
    VerticalMask = 0x3,
    HorizontalMask = 0xc,
};

class CosmeticStroker {
  public:
    // ClipLine's limits lie one pixel outside the device on each side (+ 2 on the right and bottom
    // because those are inclusive); Pixel makes the exact test.
    CosmeticStroker(const ClipBox& device, SpanSink& sink)
        : clip(device),
          xmin(device.left - 1),
          xmax(device.right + 2),
          ymin(device.top - 1),
          ymax(device.bottom + 2),
          sink(sink) {}

    // Draws from (rx1, ry1) to (rx2, ry2); false when nothing was drawn
    // although the line is in the device.
    bool Stroke(double rx1, double ry1, double rx2, double ry2);
    void CalculateLastPoint(double rx1, double ry1, double rx2, double ry2);

    // The pixel the previous line ended on, in drawing order. A negative lastX means there is none
    // to join to.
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
    // How the previous line ran. lastAxisAligned is set when it moved less than a quarter pixel (1
    // << 14 in 16.16) sideways per step. Clearing lastX leaves both as they were.
    int lastDir = NoDirection;
    bool lastAxisAligned = false;
};

// Cuts the line to the limits in place, first in x and then in y, and returns true when none of it
// is left. An end outside slides along the line to the limit: with xmin = -1, the line (-3, 0) to
// (1, 8) has slope 2 and now starts at (-1, 4). The divisors cannot be 0, because by then the two
// ends are known to differ on that axis.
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
        // The line's own end is cut off. With lastX cleared, Stroke also skips the joining step
        // for this line.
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

// Goes through the arithmetic of Stroke without drawing, to leave the last pixel and direction
// that the line would have left. It knows no previous line, so it has no caps or joins. A line
// that crosses no pixel centre leaves lastX at -1.
void CosmeticStroker::CalculateLastPoint(double rx1, double ry1, double rx2, double ry2) {
    lastX = -1;
    lastY = -1;
    if (ClipLine(rx1, ry1, rx2, ry2)) return;
    int x1 = ToFixed26(rx1);
    int y1 = ToFixed26(ry1);
    int x2 = ToFixed26(rx2);
    int y2 = ToFixed26(ry2);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (dx < dy) {
        bool swapped = false;
        if (y1 > y2) {
            swapped = true;
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        const int xinc = FixedDiv16(x2 - x1, y2 - y1);
        int x = x1 * (1 << 10);
        // Rows count by their centres: y is the first row whose centre lies below y1, and ys is
        // one past the last row whose centre is reached by y2. From 16 to 192 (0.25 to 3.0) that
        // is rows 0 to 2; when y equals ys the line meets no centre.
        const int y = (y1 + 32) >> 6;
        const int ys = (y2 + 32) >> 6;
        // A line leaning to the right is sampled at the middle of each row, any other at the row's
        // top.
        const int round = xinc > 0 ? 32 : 0;
        if (y != ys) {
            x += (((y * (1 << 6)) + round - y1) * xinc) >> 6;
            // After the swap the line runs downwards, so the end as drawn is its top row.
            if (swapped) {
                lastX = x >> 16;
                lastY = y;
                lastDir = BottomToTop;
            } else {
                lastX = (x + (ys - y - 1) * xinc) >> 16;
                lastY = ys - 1;
                lastDir = TopToBottom;
            }
            lastAxisAligned = std::abs(xinc) < (1 << 14);
        }
    } else {
        if (!dx) return;
        bool swapped = false;
        if (x1 > x2) {
            swapped = true;
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int yinc = FixedDiv16(y2 - y1, x2 - x1);
        int y = y1 * (1 << 10);
        const int x = (x1 + 32) >> 6;
        const int xs = (x2 + 32) >> 6;
        const int round = yinc > 0 ? 32 : 0;
        if (x != xs) {
            y += (((x * (1 << 6)) + round - x1) * yinc) >> 6;
            if (swapped) {
                lastX = x;
                lastY = y >> 16;
                lastDir = RightToLeft;
            } else {
                lastX = xs - 1;
                lastY = (y + (xs - x - 1) * yinc) >> 16;
                lastDir = LeftToRight;
            }
            lastAxisAligned = std::abs(yinc) < (1 << 14);
        }
    }
}

bool CosmeticStroker::Stroke(double rx1, double ry1, double rx2, double ry2) {
    // A line at least one pixel long (width plus height) counts as drawn even if it meets no pixel
    // centre. CosmeticPolygon uses the result to decide whether to move its starting point on.
    bool didDraw = std::abs(rx2 - rx1) + std::abs(ry2 - ry1) >= 1.0;
    if (ClipLine(rx1, ry1, rx2, ry2)) return true;
    int x1 = ToFixed26(rx1);
    int y1 = ToFixed26(ry1);
    int x2 = ToFixed26(rx2);
    int y2 = ToFixed26(ry2);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    // The joining tests below still need the previous line's last pixel, so the new one waits here
    // until the end. A line that meets no centre leaves the old one standing.
    int keptLastX = lastX;
    int keptLastY = lastY;

    if (dx < dy) {
        int dir = TopToBottom;
        bool swapped = false;
        if (y1 > y2) {
            swapped = true;
            std::swap(y1, y2);
            std::swap(x1, x2);
            dir = BottomToTop;
        }
        const int xinc = FixedDiv16(x2 - x1, y2 - y1);
        int x = x1 * (1 << 10);
        // Flat caps, but a line that turns back on the previous one is
        // lengthened by half a pixel where they meet.
        const bool reverses = (lastDir ^ VerticalMask) == dir;
        const bool capBegin = reverses && !swapped;
        if (capBegin) {
            // Half a pixel back along y, and x by half a step with it so that the start stays on
            // the line.
            y1 -= 32;
            x -= xinc >> 1;
        }
        if (reverses && swapped) y2 += 32;
        int y = (y1 + 32) >> 6;
        int ys = (y2 + 32) >> 6;
        const int round = xinc > 0 ? 32 : 0;
        // The lengthened start is one row before the pixel the previous line ended on; begin on
        // that pixel instead.
        if (capBegin && lastY == y + 1) y++;
        if (y != ys) {
            x += (((y * (1 << 6)) + round - y1) * xinc) >> 6;
            int firstX = x >> 16;
            int firstY = y;
            int endX = (x + (ys - y - 1) * xinc) >> 16;
            int endY = ys - 1;
            keptLastX = endX;
            keptLastY = endY;
            if (swapped) {
                // Back into drawing order: a swapped line starts at its bottom row and ends at its
                // top one.
                std::swap(firstX, endX);
                std::swap(firstY, endY);
                keptLastX = endX;
                keptLastY = endY;
            }
            const bool axisAligned = std::abs(xinc) < (1 << 14);
            if (lastX >= 0) {
                // Both lines claim the corner pixel, so this one gives up its first: the bottom
                // row when swapped, otherwise the top row, with x stepped along.
                if (firstX == lastX && firstY == lastY) {
                    if (swapped) {
                        --ys;
                    } else {
                        ++y;
                        x += xinc;
                    }
                } else if (lastDir != dir &&
                           (((axisAligned && lastAxisAligned) && lastX != firstX &&
                             lastY != firstY) ||
                            (std::abs(lastX - firstX) > 1 || std::abs(lastY - firstY) > 1))) {
                    // The direction changed and the first pixel does not touch the last one, or
                    // two nearly straight lines meet only diagonally: start one pixel earlier to
                    // close the corner.
                    if (swapped) {
                        ++ys;
                    } else {
                        --y;
                        x -= xinc;
                    }
                }
            }
            lastDir = dir;
            lastAxisAligned = axisAligned;
            // The test comes after the body, so one pixel is plotted even when the join has taken
            // the only row.
            do {
                Pixel(x >> 16, y);
                x += xinc;
            } while (++y < ys);
            didDraw = true;
        }
    } else {
        // Here dy is 0 as well: the line has shrunk to a point in 26.6. Leaving now also keeps the
        // division below from a zero divisor.
        if (!dx) return true;
        int dir = LeftToRight;
        bool swapped = false;
        if (x1 > x2) {
            swapped = true;
            std::swap(x1, x2);
            std::swap(y1, y2);
            dir = RightToLeft;
        }
        // From here on the steep branch is repeated with x and y exchanged: one pixel per column,
        // y in 16.16.
        const int yinc = FixedDiv16(y2 - y1, x2 - x1);
        int y = y1 * (1 << 10);
        const bool reverses = (lastDir ^ HorizontalMask) == dir;
        const bool capBegin = reverses && !swapped;
        if (capBegin) {
            x1 -= 32;
            y -= yinc >> 1;
        }
        if (reverses && swapped) x2 += 32;
        int x = (x1 + 32) >> 6;
        int xs = (x2 + 32) >> 6;
        const int round = yinc > 0 ? 32 : 0;
        if (capBegin && lastX == x + 1) x++;
        if (x != xs) {
            y += (((x * (1 << 6)) + round - x1) * yinc) >> 6;
            int firstX = x;
            int firstY = y >> 16;
            int endX = xs - 1;
            int endY = (y + (xs - x - 1) * yinc) >> 16;
            keptLastX = endX;
            keptLastY = endY;
            if (swapped) {
                std::swap(firstX, endX);
                std::swap(firstY, endY);
                keptLastX = endX;
                keptLastY = endY;
            }
            const bool axisAligned = std::abs(yinc) < (1 << 14);
            if (lastX >= 0) {
                if (firstX == lastX && firstY == lastY) {
                    if (swapped) {
                        --xs;
                    } else {
                        ++x;
                        y += yinc;
                    }
                } else if (lastDir != dir &&
                           (((axisAligned && lastAxisAligned) && lastX != firstX &&
                             lastY != firstY) ||
                            (std::abs(lastX - firstX) > 1 || std::abs(lastY - firstY) > 1))) {
                    if (swapped) {
                        ++xs;
                    } else {
                        --x;
                        y -= yinc;
                    }
                }
            }
            lastDir = dir;
            lastAxisAligned = axisAligned;
            do {
                Pixel(x, y >> 16);
                y += yinc;
            } while (++x < xs);
            didDraw = true;
        }
    }
    lastX = keptLastX;
    lastY = keptLastY;
    return didDraw;
}

// ---- The scan converter: edges sampled at pixel centres ----

using Fixed = long long;  // 16.16
constexpr Fixed FixedOne = 65536;

Fixed FixedMul(Fixed x, Fixed y) {
    return (x * y) >> 16;
}

// One side of the shape as the scan sees it: x is its 16.16 position on the current row and delta
// the change per row. It covers the rows top to bottom, both included. winding is 1 for a side
// that ran downwards and -1 for one that ran upwards.
struct Edge {
    Fixed x;
    Fixed delta;
    int top;
    int bottom;
    int winding;
};

class ScanConverter {
  public:
    // rightFP is one past the last column, so a span that ends there still fills that column. The
    // mask picks the fill rule when ANDed with the winding sum: its lowest bit for even-odd, any
    // set bit for nonzero.
    ScanConverter(int top, int bottom, int left, int right, bool evenOdd, SpanSink& sink)
        : top(top),
          bottom(bottom),
          leftFP(static_cast<Fixed>(left) * FixedOne),
          rightFP(static_cast<Fixed>(right + 1) * FixedOne),
          mask(evenOdd ? 1 : ~0),
          sink(sink) {}
    // Positions in 26.6.
    void MergeLine(long ax, long ay, long bx, long by);
    // Emits the spans of all merged lines. It advances the x stored in them as it goes, so call it
    // once, after the last MergeLine.
    void End();

  private:
    bool Clip(Fixed& xFP, int& iTop, int& iBottom, Fixed slopeFP, Fixed edgeFP, int winding);

    int top, bottom;
    Fixed leftFP, rightFP;
    int mask;
    SpanSink& sink;
    std::vector<Edge> lines;
};

// Replaces the part of an edge beyond one side of the clip with an upright edge on that side,
// since the winding must still count for the pixels inside. True means that nothing is left to
// add; on false the caller goes on with the updated xFP, iTop and iBottom. XOR with `right`
// mirrors each test, so the same code serves both sides.
bool ScanConverter::Clip(Fixed& xFP, int& iTop, int& iBottom, Fixed slopeFP, Fixed edgeFP,
                         int winding) {
    const bool right = edgeFP == rightFP;
    if (xFP == edgeFP) {
        // Starts on the side and heads inwards: nothing to cut.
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
        // Rows from iTop to the crossing, in 16.16. The slope cannot be 0, as the two ends lie on
        // different sides.
        const Fixed deltaY = static_cast<Fixed>((edgeFP - xFP) / (slopeFP * (1. / 65536.)));
        if ((xFP < edgeFP) ^ right) {
            // Starts outside. With the left side at 0, x = -2.5 and slope 1, deltaY is 2.5 rows
            // and iHeight 2: rows iTop to iTop + 2 go upright, and the edge resumes three rows
            // down at x = 0.5.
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
            // Starts inside: the rows up to iMiddle stay sloped and those after it go upright.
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

// Adds one side of a contour, turned to run downwards with its old direction kept in the winding.
// It gets the rows whose centres lie above its lower end or on it but strictly below its upper
// end, so two sides that meet share no row and leave none out: 0 to 128 takes rows 0 and 1, and a
// side going on from 128 starts at row 2. A level side gets no row and is dropped, which also
// keeps the slope's divisor from being 0.
void ScanConverter::MergeLine(long ax, long ay, long bx, long by) {
    int winding = 1;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
        winding = -1;
    }
    int iTop = std::max(top, static_cast<int>((ay + 32) >> 6));
    int iBottom = std::min(bottom, static_cast<int>((by - 32) >> 6));
    if (iTop > iBottom) return;
    // The added half makes a later >> 16 give the first column whose centre lies to the right of
    // the edge.
    const Fixed aFP = FixedOne / 2 + static_cast<Fixed>(ax) * (1 << 10);
    if (bx == ax) {
        lines.push_back({std::clamp(aFP, leftFP, rightFP), 0, iTop, iBottom, winding});
        return;
    }
    const double slope = static_cast<double>(bx - ax) / static_cast<double>(by - ay);
    const Fixed slopeFP = static_cast<Fixed>(slope * 65536.);
    // Moves x from the upper end to the centre of row iTop.
    Fixed xFP = aFP + FixedMul(slopeFP, static_cast<Fixed>(iTop) * FixedOne + FixedOne / 2 -
                                            static_cast<Fixed>(ay) * (1 << 10));
    if (Clip(xFP, iTop, iBottom, slopeFP, leftFP, winding)) return;
    if (Clip(xFP, iTop, iBottom, slopeFP, rightFP, winding)) return;
    lines.push_back({xFP, slopeFP, iTop, iBottom, winding});
}

void ScanConverter::End() {
    if (lines.empty()) return;
    // The scan takes edges in order of their top row. From here on `active` points into `lines`,
    // so nothing may be added to it.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Edge& a, const Edge& b) { return a.top < b.top; });
    std::vector<Edge*> active;
    std::size_t line = 0;
    for (int y = lines.front().top; y <= bottom; ++y) {
        for (; line < lines.size() && lines[line].top == y; ++line) active.push_back(&lines[line]);
        // Insertion sort by x: edges may cross between rows, but the order seldom changes much
        // from one row to the next.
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
            // The winding sum describes the stretch between the previous edge and this one, so it
            // is tested before this edge is added.
            if ((winding & mask) && current - x > 0) sink.Span(x, y, current - x);
            x = current;
            winding += node->winding;
            if (node->bottom == y) {
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
                // For i = 0 this wraps round, and the loop's ++i brings it back to 0.
                --i;
            } else {
                node->x += node->delta;
            }
        }
        // With no active edge but some still to come, the scan goes on through the empty rows
        // between two contours.
        if (active.empty() && line >= lines.size()) break;
    }
}

// ---- The midpoint ellipse ----

struct Run {
    int x;
    int len;
    int y;
};

// Cuts a run to the clip; a length of 0 means nothing is left.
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

// Mirrors one run of the upper right quarter into all four. x and y are offsets from the centre,
// with y counted upwards. The runs are in order upper left, upper right, lower left and lower
// right; either sink may be null.
void EllipsePoints(int x, int y, int length, int rx, int ry, int rw, int rh, const ClipBox& clip,
                   SpanSink* pen, SpanSink* brush) {
    if (length == 0) return;
    const int midx = rx + (rw + 1) / 2;
    const int midy = ry + (rh + 1) / 2;
    x = x + midx;
    y = midy - y;
    Run outline[4];
    // An odd width has two middle columns, an even one a single column that both halves would
    // claim. With rx = 0, rw = 4 and a run of 3 from offset 0, the right run covers columns 2 to
    // 4; the left one starts at 0 and is cut to 2, covering 0 and 1.
    outline[0].x = midx + (midx - x) - (length - 1) - (rw & 0x1);
    outline[0].len = std::min(length, x - outline[0].x);
    outline[0].y = y;
    outline[1] = {x, length, y};
    outline[2] = {outline[0].x, outline[0].len, midy + (midy - y) - (rh & 0x1)};
    outline[3] = {x, length, outline[2].y};
    if (brush && outline[0].x + outline[0].len < outline[1].x) {
        Run fill[2];
        // The fill begins on the left run's last pixel, which the pen, coming after the brush,
        // draws over.
        fill[0].x = outline[0].x + outline[0].len - 1;
        fill[0].len = std::max(0, outline[1].x - fill[0].x);
        fill[0].y = outline[1].y;
        fill[1].x = outline[2].x + outline[2].len - 1;
        fill[1].len = std::max(0, outline[3].x - fill[1].x);
        fill[1].y = outline[3].y;
        // On the middle row of an even height the upper and lower runs coincide, and only one is
        // filled.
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
    if (a.x == b.x && a.y == b.y) {
        // Stroke draws nothing for a point, so it is plotted here, each coordinate rounded to the
        // nearest whole number.
        sink.Span(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)), 1);
        return;
    }
    CosmeticStroker stroker(device, sink);
    stroker.lastX = -1;
    stroker.Stroke(a.x, a.y, b.x, b.y);
}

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
        // After an edge too short to draw, p stays where it was, so that several tiny edges add up
        // to one line. The first and the last edge move it on in either case.
        if (moveNextStart || i == 1 || i == count - 1) p = p2;
    }
    stroker.Stroke(p.x, p.y, points[0].x, points[0].y);
}

void Outline::MoveTo(PointF p) {
    Close();
    points.push_back(p);
}

void Outline::LineTo(PointF p) {
    points.push_back(p);
}

// Ends the current contour, repeating its first point if the last one differs. contourEnds keeps
// the index of each contour's last point, so the next contour starts one after it. With no new
// points it does nothing, so calling it twice is harmless.
void Outline::Close() {
    const int start = contourEnds.empty() ? 0 : contourEnds.back() + 1;
    const int size = static_cast<int>(points.size());
    if (size <= start) return;
    const PointF first = points[static_cast<std::size_t>(start)];
    const PointF last = points.back();
    if (first.x != last.x || first.y != last.y) points.push_back(first);
    contourEnds.push_back(static_cast<int>(points.size()) - 1);
}

// Only contours that have been closed are filled, as the loop goes by contourEnds. The square from
// (0, 0) to (2, 2) gives rows 0 and 1, each with a span of 2 pixels from column 0.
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
    // The same row rule as in MergeLine, applied to the whole shape.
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

// Draws an ellipse rw + 1 pixels wide and rh + 1 high with its corner at (rx, ry), working out one
// quarter. The sign of d tells whether the midpoint between the two candidate pixels is inside the
// curve. For rw = rh = 4 at the origin, rows 0 and 4 cover columns 1 to 3, and rows 1 to 3 have
// columns 0 and 4.
void MidpointEllipse(int rx, int ry, int rw, int rh, const ClipBox& clip, SpanSink* pen,
                     SpanSink* brush) {
    const double a = static_cast<double>(rw) / 2;
    const double b = static_cast<double>(rh) / 2;
    double d = b * b - (a * a * b) + 0.25 * a * a;
    int x = 0;
    int y = (rh + 1) / 2;
    int startx = x;
    // The flat part: x moves at each step and y only now and then, so the pixels of a row are
    // gathered from startx and sent as one run when y drops.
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
    // The run still open when the curve turns steep. From there y moves at each step, one pixel
    // per row, and d is set up afresh for that.
    EllipsePoints(startx, y, x - startx + 1, rx, ry, rw, rh, clip, pen, brush);
    d = b * b * (x + 0.5) * (x + 0.5) + a * a * ((y - 1) * (y - 1) - b * b);
    // With an odd height, offsets 1 and 0 mirror onto the same two middle rows, so the loop stops
    // at 1.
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

// Whether two values lie less than 1/64 pixel apart.
bool Same26Dot6(double p1, double p2) {
    return static_cast<int>((p2 - p1) * 64.) == 0;
}

// Rounds down, for negative values too, unlike ToFixed26.
PointF SnapTo26Dot6(PointF p) {
    return {std::floor(p.x * 64) * (1 / 64.), std::floor(p.y * 64) * (1 / 64.)};
}

// A level side has no finite slope; a huge finite number stands in for it, and SafeToFixed then
// brings it to the end of the 16.16 range.
double SafeDivide(double x, double y) {
    if (y == 0) return x > 0 ? 1e20 : -1e20;
    return x / y;
}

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
    // Half the thickness as seen along each axis. The clip grows by it, because a line whose
    // middle runs outside may still have an edge inside.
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
        // t1 and t2 bound the part of the line inside the grown clip, as fractions from pa to pb.
        // Each axis narrows the range, and once it is empty nothing shows.
        for (int i = 0; i < 2; ++i) {
            if (d[i] == 0) {
                if (o[i] <= low[i] || o[i] >= high[i]) return;
                continue;
            }
            const double dInv = 1 / d[i];
            double tLow = (low[i] - o[i]) * dInv;
            double tHigh = (high[i] - o[i]) * dInv;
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
        // The line is shorter now, so its relative width grows to keep the thickness: cut to half
        // the length, w0 / w is 4 and the width doubles.
        width *= std::sqrt(w0 / w);
    }
    // A level line becomes an upright one with length and thickness exchanged. (0, 5) to (10, 5)
    // with width 0.2 becomes (5, 4) to (5, 6) with width 5, still 10 wide and 2 high, and the
    // branch below fills rows 4 and 5.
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
        const int iTop = static_cast<int>(pa.y + 0.5f);
        // A cast cuts towards zero, so -0.3 would become row 0; -1 keeps such an end above it.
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
    // The line turned by a quarter, half the thickness long: added to and taken from both ends it
    // gives the four corners. Which corner is topmost depends on whether the line runs down to the
    // right or to the left.
    const PointF perp{delta.y, -delta.x};
    PointF top, left, right, bottom;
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
    int iLeft = left.y < 0.5f ? -1 : static_cast<int>(left.y - 0.5f);
    int iRight = right.y < 0.5f ? -1 : static_cast<int>(right.y - 0.5f);
    int iBottom = bottom.y < 0.5f ? -1 : static_cast<int>(bottom.y - 0.5f);
    // The last row where both upper sides are still in use; below it one side has passed its
    // corner.
    int iMiddle = std::min(iLeft, iRight);

    // Where each side crosses the centre of its first row. The half pixel added on the left and
    // taken off on the right turns the crossings into the first and last column covered.
    Fixed leftIntersectAf = SafeToFixed(top.x + 0.5f + (iTop + 0.5f - top.y) * topLeftSlope);
    Fixed leftIntersectBf = SafeToFixed(left.x + 0.5f + (iLeft + 1.5f - left.y) * bottomLeftSlope);
    Fixed rightIntersectAf = SafeToFixed(top.x - 0.5f + (iTop + 0.5f - top.y) * topRightSlope);
    Fixed rightIntersectBf =
        SafeToFixed(right.x - 0.5f + (iRight + 1.5f - right.y) * bottomRightSlope);

    int y = iTop;
    auto segment = [&](int next, Fixed& li, Fixed& ri, Fixed ls, Fixed rs) {
        // Rows above the clip are skipped in one step, with both sides moved on by as many rows.
        const int ny = std::min(next + 1, clip.top);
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
    segment(iMiddle, leftIntersectAf, rightIntersectAf, topLeftSlopeFP, topRightSlopeFP);
    // Just one of this call and the next can have rows: this one if the left corner is higher, the
    // next if the right one is. The crossings are passed by reference, so a side that carries on
    // continues from where the call before left it.
    segment(iRight, leftIntersectBf, rightIntersectAf, bottomLeftSlopeFP, topRightSlopeFP);
    segment(iLeft, leftIntersectAf, rightIntersectBf, topLeftSlopeFP, bottomRightSlopeFP);
    segment(iBottom, leftIntersectBf, rightIntersectBf, bottomLeftSlopeFP, bottomRightSlopeFP);
}

}  // namespace kopa::raster

namespace kopa::raster {

// Each Move starts a new contour; an element of another kind adds a straight line to its mapped
// point.
Outline MapPath(const Path& path, const Transform& transform, bool) {
    Outline outline;
    for (const Path::Element& e : path.elements) {
        if (e.kind == Path::Kind::Move)
            outline.MoveTo(transform.Map(e.p));
        else
            outline.LineTo(transform.Map(e.p));
    }
    // MoveTo has closed the earlier contours, but the last one has no Move after it.
    outline.Close();
    return outline;
}

Path StrokePath(const Path&, double, const Transform&) {
    return {};
}

Path EllipsePath(double, double, double, double) {
    return {};
}

}  // namespace kopa::raster
