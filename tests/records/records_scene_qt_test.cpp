/*
 * Renders RecordsScene into a PixelSurface and examines the pixels: the heading, the outline, five
 * rows of label and score, and the back button. Each test draws the scene, changes it through
 * scores, a press or Show, and draws it again on the same surface, so what is not redrawn keeps
 * its old pixels. The rectangles below divide the 550 by 550 screen into areas where white is
 * expected, and StrayWhite finds white anywhere else.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <cstdlib>
#include <utility>

#include "pixels/pixel_surface.h"
#include "records/records_scene.h"
#include "support/numbers.h"
#include "support/palette.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

using test::At;
using test::Bounds;
using test::Count;
using namespace test::palette;

// QRect takes a width and a height, and its right() and bottom() are the last pixels inside.
// BackBox therefore covers x 480 to 529 and y 450 to 479, which is why 529, 479 is tested as white
// and 530 as background.
const QRect Screen(0, 0, 550, 550);
const QRect HeadingBox(0, 110, 540, 70);
const QRect BackBox(480, 450, 50, 30);

// Row 0 spans y 195 to 224 and row 4 y 315 to 344. LabelPart and ScorePart split the width at x =
// 285, 85 + 45 = 130, so together they cover the row without overlapping.
QRect RowBox(int i) {
    return QRect(200, 195 + 30 * i, 130, 30);
}
// Where a label never reaches and a right-aligned score of up to three digits does.
QRect ScorePart(int i) {
    return QRect(285, 195 + 30 * i, 45, 30);
}
QRect LabelPart(int i) {
    return QRect(200, 195 + 30 * i, 85, 30);
}

// White pixels that are neither text in the heading or a row, nor the outline, nor the button.
int StrayWhite(const PixelSurface& surface) {
    // Counts exact white only; a pixel blended with the background at the edge of a letter does
    // not match.
    int n = 0;
    for (int y = 0; y < 550; ++y)
        for (int x = 0; x < 550; ++x) {
            if (At(surface, x, y) != White) continue;
            bool known = HeadingBox.contains(x, y) || BackBox.contains(x, y);
            for (int i = 0; i < 5; ++i) known = known || RowBox(i).contains(x, y);
            // The outline is one pixel wide with its corners included: y 180 and 360 for x 130 to
            // 410, x 130 and 410 for y 180 to 360.
            const bool onOutline = ((y == 180 || y == 360) && x >= 130 && x <= 410) ||
                                   ((x == 130 || x == 410) && y >= 180 && y <= 360);
            if (!known && !onOutline) ++n;
        }
    return n;
}

TEST(RecordsScenePixels, FreshScreenShowsHeadingOutlineAndRowsWithoutScores) {
    PixelSurface surface;
    RecordsScene scene;
    scene.Render(surface, 0, 0);

    for (const auto& [x, y] : {std::pair{0, 0},
                               {549, 0},
                               {0, 549},
                               {549, 549},
                               {270, 270},
                               {100, 270},
                               {450, 270},
                               {270, 100},
                               {270, 400}})
        EXPECT_EQ(At(surface, x, y), DarkBlue) << x << ", " << y;

    // The heading, white and about the middle of its box.
    const QRect heading = Bounds(surface, HeadingBox, White);
    // The position checks need a real rectangle; a null one means no white was found in the box.
    ASSERT_FALSE(heading.isNull());
    EXPECT_LE(std::abs(heading.center().x() - 270), 4)
        << heading.left() << " to " << heading.right();
    EXPECT_LE(std::abs(heading.center().y() - 145), 6)
        << heading.top() << " to " << heading.bottom();

    // The outline: every corner and each side's middle, and nothing just outside.
    for (const auto& [x, y] : {std::pair{130, 180},
                               {410, 180},
                               {410, 360},
                               {130, 360},
                               {270, 180},
                               {410, 270},
                               {270, 360},
                               {130, 270}})
        EXPECT_EQ(At(surface, x, y), White) << x << ", " << y;
    // Each side is probed one pixel inward and outward, for instance y 179 and 181 around the top
    // line at 180, which holds it to a width of one pixel. 130, 361 and 410, 179 check that the
    // sides do not run past their corners.
    for (const auto& [x, y] : {std::pair{129, 180},
                               {411, 180},
                               {270, 179},
                               {270, 181},
                               {409, 270},
                               {411, 270},
                               {270, 359},
                               {270, 361},
                               {131, 270},
                               {130, 361},
                               {410, 179}})
        EXPECT_EQ(At(surface, x, y), DarkBlue) << x << ", " << y;

    // Each row: its label on the left, no score on the right; each number different.
    for (int i = 0; i < 5; ++i) {
        EXPECT_GT(Count(surface, LabelPart(i), White), 20) << "row " << i + 1;
        EXPECT_EQ(Count(surface, ScorePart(i), White), 0) << "row " << i + 1;
        // The row's box starts at x = 200, so the first white column must be among its first four.
        EXPECT_LT(Bounds(surface, RowBox(i), White).left(), 204) << "left-aligned, row " << i + 1;
    }
    // Compares all ten pairs of labels as images. The crops have the same size, so a difference
    // must come from the pixels, that is from the row's number.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_NE(test::Picture(surface).copy(LabelPart(i)),
                      test::Picture(surface).copy(LabelPart(j)))
                << "rows " << i + 1 << " and " << j + 1;

    // The back button, white.
    EXPECT_EQ(At(surface, 481, 451), White);
    EXPECT_EQ(At(surface, 529, 479), White);
    EXPECT_EQ(At(surface, 479, 465), DarkBlue);
    EXPECT_EQ(At(surface, 530, 465), DarkBlue);
    EXPECT_EQ(StrayWhite(surface), 0);
}

TEST(RecordsScenePixels, StoredScoresShowAtTheRightOfTheirRows) {
    PixelSurface surface;
    RecordsScene scene;
    // Both -1 and -7 must stay hidden while 0 must show, so the sign decides and not one special
    // value.
    const PerLevel<int> best = ByLevel({-1, -7, 57, -1, 0});
    scene.CopyBestFrom(best);
    scene.Render(surface, 0, 0);

    for (int i = 0; i < LevelCount; ++i) {
        const int white = Count(surface, ScorePart(i), White);
        if (best[i] >= 0) {
            EXPECT_GT(white, 5) << "row " << i + 1;
            const QRect score = Bounds(surface, ScorePart(i), White);
            // The row's last pixel is 200 + 130 - 1 = 329. The score has to end within the last
            // five columns, 325 to 329, which leaves room for blank space beside the digit.
            EXPECT_GE(score.right(), 325) << "right-aligned, row " << i + 1;
            EXPECT_LE(score.right(), 329) << "inside the box, row " << i + 1;
        } else {
            EXPECT_EQ(white, 0) << "row " << i + 1;
        }
        EXPECT_GT(Count(surface, LabelPart(i), White), 20) << "the label stays, row " << i + 1;
    }
    // "57" is wider than "0".
    EXPECT_LT(Bounds(surface, ScorePart(2), White).left(),
              Bounds(surface, ScorePart(4), White).left());
    EXPECT_EQ(StrayWhite(surface), 0);
}

TEST(RecordsScenePixels, ANewBestScoreShowsOnceTheScreenIsDrawnAgain) {
    PixelSurface surface;
    RecordsScene scene;
    scene.Render(surface, 0, 0);
    // 0 is better than the -1 of an empty entry, so the lowest score that can show is enough here.
    scene.UpdateBest(2, 0);
    // A scene that has been drawn and is still valid draws nothing on Render, so the new score
    // needs this to reach the surface.
    scene.Invalidate();
    scene.Render(surface, 0, 0);
    EXPECT_GT(Count(surface, ScorePart(2), White), 5);
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(Count(surface, ScorePart(i), White), 0) << "row " << i + 1;
}

TEST(RecordsScenePixels, PressedBackButtonTurnsOrangeAloneAndShowMakesItWhite) {
    PixelSurface surface;
    RecordsScene scene;
    scene.Render(surface, 0, 0);
    // Taken before the press as the picture to return to; copy() makes an image of its own that
    // later drawing does not alter.
    const QImage before = test::Picture(surface).copy(Screen);

    // 500, 465 lies inside the button, and 15 is the code HitTest gives for it. The press itself
    // changes the button's state; the color follows with the next Render.
    ASSERT_EQ(test::Number(scene.HitTest(500, 465)), 15);
    scene.Render(surface, 0, 0);
    EXPECT_EQ(At(surface, 481, 451), Orange);
    EXPECT_EQ(At(surface, 529, 479), Orange);
    // Columns 0 to 479 are the part of the screen left of the button, which begins at 480.
    EXPECT_EQ(test::Picture(surface).copy(0, 0, 480, 550), before.copy(0, 0, 480, 550))
        << "nothing but the button changes";

    scene.Show();
    scene.Render(surface, 0, 0);
    // Compares the whole screen, so neither the press nor Show may leave a trace.
    EXPECT_EQ(test::Picture(surface).copy(Screen), before);
}

}  // namespace
}  // namespace kopa
