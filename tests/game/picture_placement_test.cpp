// Where the picture lies in a front end's view at the ratios front ends
// meet (Win32's device pixels, Qt's logical pixels at 1, 1.25, 1.5, 1.75
// and 2, views below a menu bar), against sums done by hand and against a
// model that measures each device pixel as the interval of the window it
// covers.
#include "game/picture_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace kopa {
namespace {

struct Place {
    int quarters;
    double ratio;
    double originX;
    double originY;
};

void PrintTo(const Place& p, std::ostream* out) {
    *out << "quarters " << p.quarters << ", ratio " << p.ratio << ", view at (" << p.originX << ", "
         << p.originY << ")";
}

PicturePlacement Make(const Place& p) {
    return PicturePlacement(p.quarters, p.ratio, p.originX, p.originY);
}

// Win32 (ratio 1, the view at the client's corner), and Qt views 25 logical
// pixels below the menu bar: at 1.5 the view begins at device row 37.5, the
// picture at 38; at 1.25 at 31.25, the picture at 31; at 1.75 at 43.75, 44.
constexpr Place Win32At1{4, 1, 0, 0};
constexpr Place Win32At15{6, 1, 0, 0};
constexpr Place QtAt15{6, 1.5, 0, 25};
constexpr Place QtAt125{5, 1.25, 0, 25};
constexpr Place QtAt175{7, 1.75, 3, 25};
constexpr Place QtAt2{8, 2, 0, 20};

TEST(PicturePlacement, TheCornerIsTheDevicePixelNearestTheView) {
    const struct {
        Place place;
        Point corner;
        double offsetY;
        int width;
    } cases[] = {{Win32At1, {0, 0}, 0, 550},    {Win32At15, {0, 0}, 0, 825},
                 {QtAt15, {0, 38}, 0.5, 825},   {QtAt125, {0, 31}, -0.25, 687},
                 {QtAt175, {5, 44}, 0.25, 962}, {QtAt2, {0, 40}, 0, 1100}};
    for (const auto& c : cases) {
        const PicturePlacement place = Make(c.place);
        EXPECT_EQ(place.Corner().x, c.corner.x) << ::testing::PrintToString(c.place);
        EXPECT_EQ(place.Corner().y, c.corner.y) << ::testing::PrintToString(c.place);
        EXPECT_DOUBLE_EQ(place.OffsetY(), c.offsetY) << ::testing::PrintToString(c.place);
        EXPECT_EQ(place.Width(), c.width);
        EXPECT_EQ(place.Height(), c.width) << "the visible picture is square";
    }
}

TEST(PicturePlacement, APressGoesToTheDevicePixelUnderIt) {
    const struct {
        Place place;
        double x;
        double y;
        Point device;
    } cases[] = {
        {Win32At1, 10, 20, {10, 20}},
        {Win32At15, 824, 0, {824, 0}},
        // The view's first unit row at 1.5 covers device rows 37.5 to 39:
        // its top half row is above the picture.
        {QtAt15, 0, 0, {0, -1}},
        {QtAt15, 0, 0.34, {0, 0}},
        // Window row 47 as a toolkit hands it on at 1.75, a hair's breadth
        // short of it: picture row 47 - 44.
        {QtAt175, 0, 47 / 1.75 - 25, {0, 3}},
        {QtAt15, 1, 1, {1, 1}},
        {QtAt2, 5.5, 0.25, {11, 0}},
        {QtAt2, 5.49, 0.75, {10, 1}},
        {QtAt125, 4, 0, {5, 0}},
        {QtAt175, 1, 1, {2, 1}},
    };
    for (const auto& c : cases) {
        const Point device = Make(c.place).PressAt(c.x, c.y);
        EXPECT_EQ(device.x, c.device.x) << ::testing::PrintToString(c.place) << " at " << c.x;
        EXPECT_EQ(device.y, c.device.y) << ::testing::PrintToString(c.place) << " at " << c.y;
    }
}

TEST(PicturePlacement, ALogicalAreaIsItsDevicePixelsAndTheUnitsOverThem) {
    const struct {
        Place place;
        Rect area;
        Rect device;
        Rect units;
    } cases[] = {
        {Win32At1, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        // At 1.5 logical pixel 1 is device pixels 1 and 2... 3 is 4 to 6.
        {Win32At15, {1, 1, 3, 3}, {1, 1, 4, 4}, {1, 1, 4, 4}},
        // Picture rows 1 to 3 are window rows 39 to 41, which units 1 and
        // 2 of the view (rows 39 to 42) cover.
        {QtAt15, {1, 1, 3, 3}, {1, 1, 4, 4}, {0, 1, 3, 3}},
        // At 1.25 picture row 0 is window row 31, which begins a quarter
        // row above the view: unit -1 of the view covers it.
        {QtAt125, {3, 0, 7, 2}, {3, 0, 8, 2}, {2, -1, 7, 2}},
        {QtAt2, {100, 10, 101, 11}, {200, 20, 202, 22}, {100, 10, 101, 11}},
        // Clipped to the visible picture; nothing when it lies beyond.
        {Win32At1, {540, 540, 600, 700}, {540, 540, 550, 550}, {540, 540, 550, 550}},
        {QtAt15, {0, 560, 10, 600}, {}, {}},
    };
    for (const auto& c : cases) {
        const PicturePlacement place = Make(c.place);
        EXPECT_EQ(place.DeviceArea(c.area), c.device) << ::testing::PrintToString(c.place);
        EXPECT_EQ(place.ViewArea(c.area), c.units) << ::testing::PrintToString(c.place);
    }
}

TEST(PicturePlacement, APaintIsThePicturesPartAndTheBlackBeyond) {
    const struct {
        Place place;
        Rect units;
        Rect shown;
        std::vector<Rect> beyond;
    } cases[] = {
        {Win32At15, {0, 0, 10, 10}, {0, 0, 11, 11}, {{-1, -1, 11, 0}, {-1, 0, 0, 11}}},
        {Win32At1,
         {540, 540, 600, 600},
         {539, 539, 550, 550},
         {{539, 550, 601, 601}, {550, 539, 601, 550}}},
        {Win32At1, {560, 0, 600, 10}, {}, {{559, -1, 601, 11}}},
        // Units 0 and 1 at 1.5 cover window rows 37.5 to 40.5: picture rows
        // -1 to 2, and one more all round.
        {QtAt15, {0, 0, 2, 2}, {0, 0, 4, 4}, {{-1, -2, 4, 0}, {-1, 0, 0, 4}}},
    };
    for (const auto& c : cases) {
        const PicturePlacement::Paint paint = Make(c.place).PaintOf(c.units);
        EXPECT_EQ(paint.shown, c.shown) << ::testing::PrintToString(c.place);
        EXPECT_EQ(std::vector<Rect>(paint.Beyond().begin(), paint.Beyond().end()), c.beyond)
            << ::testing::PrintToString(c.place);
    }
}

// The model: device pixel d of the picture is the interval [c + d, c + d +
// 1) of the window's device pixels, c the corner; unit u of the view is
// [(o + u) r, (o + u + 1) r), o the view's place and r the ratio.
class Model : public ::testing::TestWithParam<Place> {
  protected:
    double UnitStart(double u, double origin) const { return (origin + u) * GetParam().ratio; }
};

// Every point of every device pixel near the picture's corner and its far
// edges goes to that pixel, as a toolkit hands it on in units.
TEST_P(Model, EveryPointOfADevicePixelPressesIt) {
    const PicturePlacement place = Make(GetParam());
    const double r = GetParam().ratio;
    for (int d : {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, place.Width() - 2, place.Width() - 1}) {
        for (double part : {0.0, 0.25, 0.5, 0.999}) {
            const double x = (place.Corner().x + d + part) / r - GetParam().originX;
            const double y = (place.Corner().y + d + part) / r - GetParam().originY;
            const Point pressed = place.PressAt(x, y);
            EXPECT_EQ(pressed.x, d) << "column " << d << " + " << part;
            EXPECT_EQ(pressed.y, d) << "row " << d << " + " << part;
        }
    }
}

// A paint of any few units covers every device pixel that those units
// touch, the picture's own in its part and the others black; the units of
// an area cover all of its device pixels.
TEST_P(Model, PaintsAndAreasCoverEveryDevicePixelTheyTouch) {
    const Place& p = GetParam();
    const PicturePlacement place = Make(p);
    const Point c = place.Corner();
    const auto inside = [](const Rect& r, int x, int y) {
        return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    };
    const int lastUnit = static_cast<int>(std::ceil(place.Width() / p.ratio)) + 2;
    for (int u0 : {0, 1, 2, 3, 7, lastUnit - 6, lastUnit - 3}) {
        const Rect units{u0, u0, u0 + 3, u0 + 2};
        const PicturePlacement::Paint paint = place.PaintOf(units);
        // Whether the units [from, to) touch device pixel d.
        const auto touched = [&](int d, int from, int to, double origin, int corner) {
            return corner + d + 1 > UnitStart(from, origin) && corner + d < UnitStart(to, origin);
        };
        const auto from = [&](int u, double origin, int corner) {
            return static_cast<int>(std::floor(UnitStart(u, origin))) - corner - 3;
        };
        for (int y = from(units.top, p.originY, c.y); y < from(units.bottom, p.originY, c.y) + 6;
             ++y)
            for (int x = from(units.left, p.originX, c.x);
                 x < from(units.right, p.originX, c.x) + 6; ++x) {
                const bool picture = x >= 0 && y >= 0 && x < place.Width() && y < place.Height();
                int black = 0;
                for (const Rect& beyond : paint.Beyond()) black += inside(beyond, x, y);
                const bool shown = inside(paint.shown, x, y);
                const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                EXPECT_FALSE(shown && !picture) << at << " is no pixel of the picture";
                EXPECT_FALSE(black > 0 && picture) << at << " is the picture's, not black";
                EXPECT_LE(shown + black, 1) << at << " is painted twice";
                if (touched(x, units.left, units.right, p.originX, c.x) &&
                    touched(y, units.top, units.bottom, p.originY, c.y)) {
                    EXPECT_EQ(shown + black, 1) << at << " is touched but not painted";
                }
            }
    }
    for (int l0 : {0, 1, 2, 3, 5, 200, 547}) {
        const Rect area{l0, l0, l0 + 3, l0 + 2};
        const Rect device = place.DeviceArea(area);
        const Rect units = place.ViewArea(area);
        for (int d = device.left; d < device.right; ++d) {
            EXPECT_LE(UnitStart(units.left, p.originX), c.x + d) << "column " << d;
            EXPECT_GE(UnitStart(units.right, p.originX), c.x + d + 1) << "column " << d;
        }
        for (int d = device.top; d < device.bottom; ++d) {
            EXPECT_LE(UnitStart(units.top, p.originY), c.y + d) << "row " << d;
            EXPECT_GE(UnitStart(units.bottom, p.originY), c.y + d + 1) << "row " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Views, Model,
                         ::testing::Values(Win32At1, Win32At15, QtAt15, QtAt125, QtAt175, QtAt2,
                                           Place{6, 1.5, 0, 26}, Place{10, 2.5, 1, 21}));

}  // namespace
}  // namespace kopa
