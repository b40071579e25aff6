#include "shell/qt_surface.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

namespace kopa {
namespace {

constexpr Colour Black = 0x000000;
constexpr Colour White = 0xFFFFFF;
constexpr Colour Red = Rgb(255, 0, 0);
constexpr Colour Blue = Rgb(0, 0, 255);
constexpr Colour Grey = Rgb(0x80, 0x80, 0x80);

// "ルルポ" and "レベル" in code page 932.
const std::string Rurupo = "\x83\x8B\x83\x8B\x83\x7C";
const std::string Level = "\x83\x8C\x83\x78\x83\x8B";

// Colour of the physical pixel (x, y) in the surface's own byte order.
Colour At(const QtSurface& surface, int x, int y) {
    const QRgb p = surface.Image().pixel(x, y);
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

// The smallest rectangle holding every pixel of `area` that satisfies `match`
// (null when there is none).
QRect Bounds(const QtSurface& surface, const QRect& area,
             const std::function<bool(Colour)>& match) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(At(surface, x, y))) found |= QRect(x, y, 1, 1);
    return found;
}

QRect NotBlack(const QtSurface& surface, const QRect& area) {
    return Bounds(surface, area, [](Colour c) { return c != Black; });
}

int Count(const QtSurface& surface, const QRect& area, Colour colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += At(surface, x, y) == colour;
    return n;
}

// A fresh surface, all black, with its first dirty area taken.
struct Fresh {
    QtSurface surface;
    Fresh() { surface.TakeVisibleDirty(); }
};

// Every pixel outside `inside` is the same in both images.
bool SameOutside(const QImage& before, const QImage& after, const QRect& inside) {
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (!inside.contains(x, y) && before.pixel(x, y) != after.pixel(x, y)) return false;
    return true;
}

TEST(QtSurface, ImageIsTheSurfaceSizeInTheWindowFormatAndStartsBlack) {
    QtSurface surface;
    EXPECT_EQ(surface.Image().size(), QSize(550, 1600));
    EXPECT_EQ(surface.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(surface.Image().devicePixelRatio(), 1.0);
    EXPECT_FALSE(NotBlack(surface, QRect(0, 0, 550, 1600)).isValid());
}

TEST(QtSurface, ColoursAreReadRedInTheLowByte) {
    Fresh f;
    f.surface.FillRect(0, 0, 1, 1, 0x00563412);  // blue 0x56, green 0x34, red 0x12
    EXPECT_EQ(f.surface.Image().pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    f.surface.FillRect(1, 0, 2, 1, 0x000080FF);  // the buttons' orange
    EXPECT_EQ(f.surface.Image().pixel(1, 0), qRgb(255, 128, 0));
    f.surface.FillRect(2, 0, 3, 1, 0xAB400000);  // the top byte means nothing
    EXPECT_EQ(f.surface.Image().pixel(2, 0), qRgb(0, 0, 0x40));
}

TEST(QtSurface, FillLeavesOutTheRightAndBottomEdges) {
    Fresh f;
    f.surface.FillRect(10, 20, 30, 25, Red);
    EXPECT_EQ(NotBlack(f.surface, QRect(0, 0, 60, 60)), QRect(10, 20, 20, 5));
    EXPECT_EQ(Count(f.surface, QRect(0, 0, 60, 60), Red), 20 * 5);

    // The last rows of the surface and an empty or upside-down box.
    f.surface.FillRect(540, 1590, 550, 1600, Red);
    EXPECT_EQ(NotBlack(f.surface, QRect(500, 1500, 50, 100)), QRect(540, 1590, 10, 10));
    const QImage before = f.surface.Image().copy();
    f.surface.FillRect(100, 100, 100, 120, Red);
    f.surface.FillRect(100, 100, 90, 120, Red);
    f.surface.FillRect(100, 100, 120, 99, Red);
    EXPECT_EQ(f.surface.Image(), before);
}

// Checks a triangle drawn over black: every corner is outline, the pixels at
// the ends of each painted row are outline, those between are fill or outline,
// and nothing lies outside the corners' box.
void ExpectTriangle(const QtSurface& surface, Point a, Point b, Point c, Colour fill,
                    Colour outline) {
    for (Point p : {a, b, c}) EXPECT_EQ(At(surface, p.x, p.y), outline) << p.x << "," << p.y;
    const QRect box(QPoint(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})),
                    QPoint(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})));
    EXPECT_EQ(NotBlack(surface, box.adjusted(-5, -5, 5, 5)), box);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const QRect row = NotBlack(surface, QRect(box.left(), y, box.width(), 1));
        ASSERT_TRUE(row.isValid()) << "row " << y;
        EXPECT_EQ(At(surface, row.left(), y), outline) << "row " << y;
        EXPECT_EQ(At(surface, row.right(), y), outline) << "row " << y;
        for (int x = row.left(); x <= row.right(); ++x) {
            const Colour p = At(surface, x, y);
            EXPECT_TRUE(p == fill || p == outline) << x << "," << y;
        }
    }
}

TEST(QtSurface, TrianglesAreFilledInsideAOnePixelOutline) {
    Fresh f;
    // The piece's figure.
    f.surface.Triangle({30, 15}, {40, 45}, {20, 45}, White, Red);
    ExpectTriangle(f.surface, {30, 15}, {40, 45}, {20, 45}, White, Red);
    EXPECT_EQ(At(f.surface, 30, 35), White);
    // The whole bottom edge is outline, a 1-pixel outline leaves fill just above it.
    EXPECT_EQ(Count(f.surface, QRect(20, 45, 21, 1), Red), 21);
    EXPECT_EQ(At(f.surface, 30, 44), White);

    // The level selector's arrows, up in the left box and down in the right one.
    f.surface.Triangle({15, 108}, {8, 122}, {22, 122}, Grey, Blue);
    ExpectTriangle(f.surface, {15, 108}, {8, 122}, {22, 122}, Grey, Blue);
    f.surface.Triangle({135, 122}, {128, 108}, {142, 108}, Grey, Blue);
    ExpectTriangle(f.surface, {135, 122}, {128, 108}, {142, 108}, Grey, Blue);
    EXPECT_EQ(At(f.surface, 15, 118), Grey);
    EXPECT_EQ(At(f.surface, 135, 112), Grey);
}

// The game draws circles only: the number pad's pips and the piece's head.
TEST(QtSurface, CircleFitsInsideItsBox) {
    struct Case {
        const char* name;
        QRect box;  // left, top, width, height
    };
    for (const Case& c :
         {Case{"6x6 pip", QRect(10, 10, 6, 6)}, Case{"14x14 circle", QRect(40, 10, 14, 14)}}) {
        SCOPED_TRACE(c.name);
        Fresh f;
        f.surface.Ellipse(c.box.left(), c.box.top(), c.box.left() + c.box.width(),
                          c.box.top() + c.box.height(), White, Red);
        EXPECT_EQ(NotBlack(f.surface, c.box.adjusted(-4, -4, 4, 4)), c.box);
        const QPoint centre = c.box.center();
        EXPECT_EQ(At(f.surface, centre.x(), centre.y()), White);
        EXPECT_EQ(At(f.surface, centre.x(), c.box.top()), Red);
        EXPECT_EQ(At(f.surface, c.box.left(), centre.y()), Red);
        EXPECT_EQ(At(f.surface, c.box.right(), centre.y()), Red);
        EXPECT_EQ(At(f.surface, centre.x(), c.box.bottom()), Red);
        EXPECT_EQ(At(f.surface, c.box.left(), c.box.top()), Black);  // a round corner
    }
}

TEST(QtSurface, LinesLeaveOutTheirEndPointInEveryDirection) {
    struct Case {
        int x0, y0, x1, y1;
    };
    for (const Case& c :
         {Case{10, 10, 20, 10}, Case{20, 12, 10, 12}, Case{30, 10, 30, 20}, Case{32, 20, 32, 10},
          Case{40, 10, 50, 20}, Case{60, 20, 50, 10}, Case{70, 20, 80, 10}, Case{90, 10, 80, 20}}) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        Fresh f;
        f.surface.Line(c.x0, c.y0, c.x1, c.y1, Red);
        const int length = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
        const int sx = (c.x1 > c.x0) - (c.x1 < c.x0);
        const int sy = (c.y1 > c.y0) - (c.y1 < c.y0);
        for (int i = 0; i < length; ++i)
            EXPECT_EQ(At(f.surface, c.x0 + i * sx, c.y0 + i * sy), Red) << "step " << i;
        EXPECT_EQ(At(f.surface, c.x1, c.y1), Black);
        EXPECT_EQ(Count(f.surface, QRect(0, 0, 100, 30), Red), length);
    }

    // The records table's outline, drawn as one path: all four corners are set.
    Fresh f;
    f.surface.Line(130, 180, 410, 180, White);
    f.surface.Line(410, 180, 410, 360, White);
    f.surface.Line(410, 360, 130, 360, White);
    f.surface.Line(130, 360, 130, 180, White);
    for (QPoint p : {QPoint(130, 180), QPoint(410, 180), QPoint(410, 360), QPoint(130, 360)})
        EXPECT_EQ(At(f.surface, p.x(), p.y()), White) << p.x() << "," << p.y();
    EXPECT_EQ(Count(f.surface, QRect(120, 170, 300, 200), White), 2 * 280 + 2 * 180);

    f.surface.Line(5, 5, 5, 5, White);  // nothing to draw
    EXPECT_EQ(At(f.surface, 5, 5), Black);
}

TEST(QtSurface, TextOutPaintsAnOpaqueCellOfAdvanceByFontHeight) {
    Fresh f;
    const int advance = f.surface.TextWidth(Rurupo);
    EXPECT_GT(advance, 30);
    f.surface.TextOut(100, 200, Rurupo, White, Blue);
    // 17 = ascent 14 + descent 3 of the 16-pixel Gothic.
    const QRect cell(100, 200, advance, 17);
    EXPECT_EQ(NotBlack(f.surface, QRect(80, 180, 100, 60)), cell);
    EXPECT_EQ(Count(f.surface, cell, Blue) + Count(f.surface, cell, White), advance * 17);
    EXPECT_GT(Count(f.surface, cell, White), 40);  // the glyphs, crisp: no blends
    EXPECT_EQ(At(f.surface, 100, 200), Blue);
    EXPECT_EQ(At(f.surface, 100 + advance - 1, 216), Blue);

    // Not clipped: a cell that runs past a later text's box is painted whole.
    f.surface.TextOut(540, 300, Rurupo, White, Blue);
    EXPECT_EQ(NotBlack(f.surface, QRect(500, 280, 50, 60)), QRect(540, 300, 10, 17));

    // An empty text paints nothing.
    const QImage before = f.surface.Image().copy();
    f.surface.TextOut(10, 10, "", White, Blue);
    EXPECT_EQ(f.surface.Image(), before);
}

TEST(QtSurface, DrawTextAlignsInTheBoxAndCentresVertically) {
    const QRect box(50, 100, 200, 50);  // (50, 100)-(250, 150)
    struct Case {
        TextAlign align;
        const char* name;
    };
    for (const Case& c : {Case{TextAlign::Left, "left"}, Case{TextAlign::Centre, "centre"},
                          Case{TextAlign::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        Fresh f;
        const int advance = f.surface.TextWidth(Level);
        f.surface.FillRect(50, 100, 250, 150, Grey);
        f.surface.DrawText(50, 100, 250, 150, Level, c.align, White, Blue);
        int x = 50;
        if (c.align == TextAlign::Centre) x = 50 + (200 - advance) / 2;
        if (c.align == TextAlign::Right) x = 250 - advance;
        const QRect cell(x, 100 + (50 - 17) / 2, advance, 17);
        // Only the text's own cell gets the background, not the whole box.
        EXPECT_EQ(Bounds(f.surface, box, [](Colour p) { return p != Grey; }), cell);
        EXPECT_GT(Count(f.surface, cell, Blue), 0);
        EXPECT_GT(Count(f.surface, cell, White), 0);
        EXPECT_EQ(Count(f.surface, box, Grey), 200 * 50 - advance * 17);
    }
}

TEST(QtSurface, DrawTextWithTheTitleFontCentresItsTallerLine) {
    Fresh f;
    const int advance = f.surface.TextWidth(Rurupo, FontId::Title);
    EXPECT_GT(advance, 2 * f.surface.TextWidth(Rurupo));
    f.surface.DrawText(0, 0, 540, 200, Rurupo, TextAlign::Centre, White, Blue, FontId::Title);
    // 44 = ascent 35 + descent 9 of the 40-pixel Mincho.
    const QRect cell((540 - advance) / 2, (200 - 44) / 2, advance, 44);
    EXPECT_EQ(NotBlack(f.surface, QRect(0, 0, 550, 250)), cell);
}

TEST(QtSurface, DrawTextChangesNothingOutsideItsBox) {
    Fresh f;
    f.surface.FillRect(0, 0, 550, 550, Grey);
    const QImage before = f.surface.Image().copy();
    const std::string longText = Rurupo + Level + Rurupo;
    const QRect box(60, 300, 20, 10);  // far smaller than the text in both directions
    f.surface.DrawText(60, 300, 80, 310, longText, TextAlign::Centre, White, Blue);
    EXPECT_TRUE(SameOutside(before, f.surface.Image(), box));
    EXPECT_GT(Count(f.surface, box, Blue) + Count(f.surface, box, White), 0);

    f.surface.DrawText(300, 300, 310, 320, longText, TextAlign::Right, White, Blue);
    EXPECT_TRUE(SameOutside(before, f.surface.Image(), box | QRect(300, 300, 10, 20)));
}

// Fills the top-left 40 by 40 pixels with a pattern unique to each pixel.
void Pattern(QtSurface& surface, int left, int top) {
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            surface.FillRect(left + x, top + y, left + x + 1, top + y + 1, Rgb(x * 6, y * 6, 99));
}

TEST(QtSurface, BlockCopyMovesPixelsAlsoOntoAnOverlappingArea) {
    struct Case {
        const char* name;
        int sx, sy, w, h, dx, dy;
    };
    for (const Case& c : {Case{"apart", 100, 100, 30, 20, 300, 700},
                          Case{"down and right", 100, 100, 30, 30, 103, 102},
                          Case{"up and left", 100, 100, 30, 30, 96, 95},
                          Case{"down only", 100, 100, 40, 40, 100, 101},
                          Case{"right only", 100, 100, 40, 40, 101, 100},
                          Case{"onto itself", 100, 100, 40, 40, 100, 100}}) {
        SCOPED_TRACE(c.name);
        Fresh f;
        Pattern(f.surface, 100, 100);
        const QImage before = f.surface.Image().copy();
        f.surface.BlockCopy(c.sx, c.sy, c.w, c.h, c.dx, c.dy);
        const QImage& after = f.surface.Image();
        const QRect dst(c.dx, c.dy, c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(after.pixel(c.dx + x, c.dy + y), before.pixel(c.sx + x, c.sy + y))
                    << x << "," << y;
        EXPECT_TRUE(SameOutside(before, after, dst));
    }
}

TEST(QtSurface, BlockCopyIsClippedToTheSurface) {
    Fresh f;
    Pattern(f.surface, 0, 0);
    const QImage before = f.surface.Image().copy();
    // Source partly above and left of the surface: only the part inside is copied.
    f.surface.BlockCopy(-5, -3, 20, 20, 200, 200);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 15; ++x)
            ASSERT_EQ(f.surface.Image().pixel(205 + x, 203 + y), before.pixel(x, y));
    EXPECT_TRUE(SameOutside(before, f.surface.Image(), QRect(205, 203, 15, 17)));

    // Destination past the right and bottom edges, and wholly outside.
    f.surface.BlockCopy(0, 0, 40, 40, 530, 1590);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(f.surface.Image().pixel(530 + x, 1590 + y), before.pixel(x, y));
    const QImage clipped = f.surface.Image().copy();
    f.surface.BlockCopy(0, 0, 40, 40, 600, 0);
    f.surface.BlockCopy(0, 0, 40, 40, -40, 0);
    f.surface.BlockCopy(0, 0, 0, 40, 10, 10);
    f.surface.BlockCopy(0, 0, 40, -4, 10, 10);
    EXPECT_EQ(f.surface.Image(), clipped);
}

TEST(QtSurface, DirtyAreaCollectsDrawingOnTheVisibleRowsOnly) {
    QtSurface surface;
    EXPECT_EQ(surface.TakeVisibleDirty(), QRect(0, 0, 550, 550));  // nothing shown yet
    EXPECT_TRUE(surface.TakeVisibleDirty().isEmpty());

    surface.FillRect(10, 20, 30, 40, Red);
    surface.Line(100, 100, 110, 105, Red);
    EXPECT_EQ(surface.TakeVisibleDirty(), QRect(QPoint(10, 20), QPoint(110, 105)));

    // The board's band lies below the visible rows: drawing there is not seen.
    surface.FillRect(0, 600, 400, 1600, Red);
    surface.Triangle({30, 615}, {40, 645}, {20, 645}, Red, Red);
    surface.Ellipse(10, 610, 16, 616, Red, Red);
    surface.TextOut(0, 700, Rurupo, Red, Blue);
    EXPECT_TRUE(surface.TakeVisibleDirty().isEmpty());

    // Clipped to the visible rows; the copy adds its destination.
    surface.FillRect(500, 540, 560, 560, Red);
    EXPECT_EQ(surface.TakeVisibleDirty(), QRect(500, 540, 50, 10));
    surface.BlockCopy(0, 600, 400, 300, 0, 200);
    EXPECT_EQ(surface.TakeVisibleDirty(), QRect(0, 200, 400, 300));

    surface.Triangle({30, 15}, {40, 45}, {20, 45}, Red, Red);
    EXPECT_EQ(surface.TakeVisibleDirty(), QRect(QPoint(20, 15), QPoint(40, 45)));
    surface.Ellipse(10, 10, 16, 16, Red, Red);
    EXPECT_EQ(surface.TakeVisibleDirty(), QRect(10, 10, 6, 6));

    const int advance = surface.TextWidth(Rurupo);
    surface.TextOut(100, 300, Rurupo, Red, Blue);
    EXPECT_TRUE(surface.TakeVisibleDirty().contains(QRect(100, 300, advance, 17)));
    surface.DrawText(60, 300, 80, 310, Rurupo, TextAlign::Centre, Red, Blue);
    EXPECT_EQ(surface.TakeVisibleDirty(), QRect(60, 300, 20, 10));
}

// The board copies its viewport at every render; only what the copy changes
// is to be shown anew.
TEST(QtSurface, CopyCountsOnlyTheRowsItChanged) {
    for (int scale : {1, 2}) {
        QtSurface surface(scale);
        surface.FillRect(0, 600, 400, 1600, Blue);
        surface.BlockCopy(0, 600, 400, 300, 70, 170);
        surface.TakeVisibleDirty();
        const QImage before = surface.Image().copy();

        surface.FillRect(30, 615, 50, 645, Blue);  // the same pixels again
        surface.BlockCopy(0, 600, 400, 300, 70, 170);
        EXPECT_TRUE(surface.TakeVisibleDirty().isEmpty()) << "scale " << scale;
        EXPECT_EQ(surface.Image(), before) << "scale " << scale;

        surface.FillRect(30, 615, 50, 645, Red);
        surface.BlockCopy(0, 600, 400, 300, 70, 170);
        EXPECT_EQ(surface.TakeVisibleDirty(), QRect(70, 185, 400, 30)) << "scale " << scale;
        EXPECT_EQ(At(surface, 100 * scale, 185 * scale), Red) << "scale " << scale;
        EXPECT_EQ(At(surface, 100 * scale, 184 * scale), Blue) << "scale " << scale;
        EXPECT_EQ(At(surface, 119 * scale, 214 * scale), Red) << "scale " << scale;
        EXPECT_EQ(At(surface, 120 * scale, 214 * scale), Blue) << "scale " << scale;

        // Drawing over the copy's target is undone by the next copy.
        surface.FillRect(100, 300, 120, 310, Red);
        surface.TakeVisibleDirty();
        surface.BlockCopy(0, 600, 400, 300, 70, 170);
        EXPECT_EQ(surface.TakeVisibleDirty(), QRect(70, 300, 400, 10)) << "scale " << scale;
        EXPECT_EQ(At(surface, 110 * scale, 305 * scale), Blue) << "scale " << scale;
    }
}

TEST(QtSurface, TextWidthMeasuresTheDrawnAdvance) {
    QtSurface surface;
    EXPECT_EQ(surface.TextWidth(""), 0);
    const QFontMetrics metrics(FontSet::MakeFont(FontSet::DefaultFamily, 16));
    EXPECT_EQ(surface.TextWidth(Rurupo), metrics.horizontalAdvance(QStringLiteral("ルルポ")));
    EXPECT_EQ(surface.TextWidth("11"), 2 * surface.TextWidth("1"));  // whole-pixel advances
    EXPECT_GT(surface.TextWidth(Rurupo, FontId::Title), surface.TextWidth(Rurupo));
}

TEST(QtSurface, JapaneseFacesAreFound) {
    EXPECT_TRUE(QtSurface::MissingFontsMessage().isEmpty())
        << QtSurface::MissingFontsMessage().toStdString();
    EXPECT_TRUE(FontSet::HasFace(FontSet::DefaultFamily));
    EXPECT_FALSE(FontSet::HasFace("Kopa No Such Face")) << "a stand-in font counts as missing";
    const FontSet fonts;
    EXPECT_EQ(QFontInfo(fonts.Font(FontId::Default)).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(fonts.Font(FontId::Title)).family(), QStringLiteral("IPAPMincho"));
    EXPECT_EQ(fonts.Metrics(FontId::Default).height(), 17);
    EXPECT_EQ(fonts.Metrics(FontId::Title).height(), 44);
}

TEST(QtSurface, DoubleScaleFillsWholeBlocksAndDrawsSharpText) {
    QtSurface surface(2);
    EXPECT_EQ(surface.Image().size(), QSize(1100, 3200));
    EXPECT_EQ(surface.Image().devicePixelRatio(), 2.0);

    surface.FillRect(10, 10, 12, 13, Red);
    EXPECT_EQ(NotBlack(surface, QRect(0, 0, 60, 60)), QRect(20, 20, 4, 6));

    // The cell covers the same logical area; the glyphs are drawn at 32
    // pixels, so they hold far more ink than a doubled 16-pixel text would
    // have rows and columns for.
    const int advance = surface.TextWidth(Rurupo);
    surface.TextOut(100, 200, Rurupo, White, Blue);
    const QRect cell(200, 400, 2 * advance, 34);
    EXPECT_EQ(NotBlack(surface, QRect(150, 350, 200, 120)), cell);
    QtSurface single;
    single.TextOut(100, 200, Rurupo, White, Blue);
    const int ink1 = Count(single, QRect(100, 200, advance, 17), White);
    const int ink2 = Count(surface, cell, White);
    EXPECT_GT(ink2, 2 * ink1);
    EXPECT_NE(ink2, 4 * ink1);  // not the 16-pixel text blown up
}

TEST(QtSurface, ImageIsHandedOutWithNoPainterOpenOnIt) {
    QtSurface surface;
    surface.FillRect(10, 10, 20, 20, Red);
    EXPECT_FALSE(surface.Image().paintingActive());
    surface.Line(0, 0, 30, 0, White);
    EXPECT_FALSE(std::as_const(surface).Image().paintingActive());

    // A copy taken from it keeps what it held while drawing goes on.
    const QImage before = surface.Image();
    surface.FillRect(10, 10, 20, 20, Blue);
    EXPECT_EQ(before.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(At(surface, 15, 15), Blue);

    // Anyone may paint on it.
    surface.TextOut(40, 40, Rurupo, White, Grey);
    {
        QPainter own;
        ASSERT_TRUE(own.begin(&surface.Image()));
        own.fillRect(QRect(0, 100, 5, 5), Qt::white);
    }
    EXPECT_EQ(At(surface, 2, 102), White);

    // A block copy reads and writes the rows themselves, with no painter
    // left open.
    surface.Ellipse(60, 60, 70, 70, Red, White);
    surface.BlockCopy(60, 60, 10, 10, 100, 60);
    EXPECT_FALSE(std::as_const(surface).Image().paintingActive());
    EXPECT_EQ(surface.Image().copy(100, 60, 10, 10), surface.Image().copy(60, 60, 10, 10));
}

// Each call draws the same whatever the call before it left behind: a clip,
// the half-pixel move of strokes at scale 2, a pen, a brush or a font.
TEST(QtSurface, EachCallDrawsAsIfNothingCameBeforeIt) {
    using Call = std::function<void(QtSurface&)>;
    const Call calls[] = {
        // Clipped: the line is wider than its box.
        [](QtSurface& s) { s.DrawText(10, 10, 40, 22, Level, TextAlign::Centre, White, Blue); },
        [](QtSurface& s) { s.FillRect(12, 8, 50, 30, Red); },
        [](QtSurface& s) { s.Line(8, 28, 52, 6, Grey); },
        [](QtSurface& s) {
            s.Triangle({10, 10}, {50, 20}, {20, 30}, Blue, White);
        },
        [](QtSurface& s) { s.TextOut(6, 8, Rurupo, Red, Grey); },
        [](QtSurface& s) { s.Ellipse(14, 6, 44, 30, Grey, Red); },
        [](QtSurface& s) {
            s.DrawText(0, 4, 30, 40, Rurupo, TextAlign::Right, Blue, White, FontId::Title);
        },
        [](QtSurface& s) { s.Line(40, 2, 40, 36, Blue); },
    };
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        QtSurface drawn(scale);
        QtSurface expected(scale);
        // Handing out the image in between leaves each call to start afresh.
        for (std::size_t i = 0; i < std::size(calls); ++i) {
            for (std::size_t j = 0; j < std::size(calls); ++j) {
                SCOPED_TRACE(testing::Message() << "call " << j << " after call " << i);
                drawn.Image().fill(Qt::black);
                expected.Image().fill(Qt::black);
                calls[i](drawn);
                calls[j](drawn);
                calls[i](expected);
                expected.Image();
                calls[j](expected);
                ASSERT_EQ(drawn.Image(), expected.Image());
            }
        }
        // And a long run of them, each over what the others left.
        drawn.Image().fill(Qt::black);
        expected.Image().fill(Qt::black);
        for (int round = 0; round < 3; ++round) {
            for (const Call& call : calls) {
                call(drawn);
                call(expected);
                expected.Image();
            }
        }
        EXPECT_EQ(drawn.Image(), expected.Image());
    }
}

}  // namespace
}  // namespace kopa
