#include <gtest/gtest.h>

#include <QRect>
#include <cstdlib>
#include <functional>

#include "pixels/pixel_surface.h"
#include "support/numbers.h"
#include "support/palette.h"
#include "support/surface_pixels.h"
#include "title/title_scene.h"

namespace kopa {
namespace {

using test::At;
using test::Bounds;
using test::Count;
using namespace test::palette;

const QRect Screen(0, 0, 550, 550);
const QRect TitleBox(0, 0, 540, 200);
const QRect StartBox(170, 300, 200, 50);
const QRect SelectorBox(195, 400, 150, 30);
const QRect SelectorText(225, 403, 93, 24);  // between the two arrow boxes

TEST(TitleScenePixels, FirstStartShowsBackgroundTitleAndWhiteStart) {
    PixelSurface surface;
    TitleScene scene;
    scene.Render(surface, 0, 0);

    for (const auto& [x, y] :
         {std::pair{0, 0}, {549, 0}, {0, 549}, {549, 549}, {545, 100}, {270, 250}, {270, 380}})
        EXPECT_EQ(At(surface, x, y), DarkBlue) << x << ", " << y;
    EXPECT_EQ(At(surface, 0, 550), Black) << "nothing below the visible screen";

    // The title: white text inside its box, roughly in the middle of it.
    EXPECT_GT(Count(surface, TitleBox, White), 200);
    const QRect title = Bounds(surface, TitleBox, White);
    EXPECT_LE(std::abs(title.center().x() - 270), 6) << title.left() << " to " << title.right();
    EXPECT_LE(std::abs(title.center().y() - 100), 12) << title.top() << " to " << title.bottom();
    EXPECT_GT(title.width(), 60);  // three 40-pixel glyphs
    EXPECT_GE(title.height(), 25);
    // No white anywhere else but on the START button.
    EXPECT_EQ(
        Count(surface, Screen, White,
              [](int x, int y) { return TitleBox.contains(x, y) || StartBox.contains(x, y); }),
        0);

    // START: white with its black caption in the middle.
    EXPECT_EQ(At(surface, 171, 301), White);
    EXPECT_EQ(At(surface, 369, 349), White);
    EXPECT_EQ(At(surface, 169, 325), DarkBlue);
    EXPECT_EQ(At(surface, 370, 325), DarkBlue);
    const QRect caption = Bounds(surface, StartBox, Black);
    ASSERT_FALSE(caption.isNull());
    EXPECT_LE(std::abs(caption.center().x() - 270), 4);
    EXPECT_GE(caption.top(), 316);

    // The selector is not shown, the records button is invisible.
    EXPECT_EQ(Count(surface, SelectorBox, DarkBlue), SelectorBox.width() * SelectorBox.height());
    EXPECT_EQ(Count(surface, QRect(480, 450, 50, 30), DarkBlue), 50 * 30);
}

TEST(TitleScenePixels, StartTurnsOrangeWhenClicked) {
    PixelSurface surface;
    TitleScene scene;
    scene.Render(surface, 0, 0);
    const int whiteBefore = Count(surface, StartBox, White);
    ASSERT_GT(whiteBefore, 0);

    ASSERT_EQ(test::Number(scene.HitTest(175, 305)), 50);
    scene.Render(surface, 0, 0);
    EXPECT_EQ(Count(surface, StartBox, White), 0);
    EXPECT_EQ(Count(surface, StartBox, Orange), whiteBefore);  // the caption stays black
    EXPECT_EQ(At(surface, 171, 301), Orange);
    EXPECT_GT(Count(surface, TitleBox, White), 200) << "the title is left as it was";

    scene.Reset();
    scene.Invalidate();
    scene.Render(surface, 0, 0);
    EXPECT_EQ(Count(surface, StartBox, White), whiteBefore);
}

TEST(TitleScenePixels, SelectorIsDrawnOnceALevelIsUnlocked) {
    PixelSurface surface;
    TitleScene scene;
    scene.SetProgress({0, 1});
    scene.Render(surface, 0, 0);

    EXPECT_EQ(At(surface, 196, 401), White);
    EXPECT_EQ(At(surface, 344, 429), White);
    EXPECT_EQ(At(surface, 194, 415), DarkBlue);
    EXPECT_EQ(At(surface, 345, 415), DarkBlue);
    // Arrow boxes: the raise arrow enabled, the lower arrow disabled, each
    // with a black triangle in it.
    EXPECT_EQ(At(surface, 199, 404), LightGrey);
    EXPECT_EQ(At(surface, 221, 426), LightGrey);
    EXPECT_EQ(At(surface, 319, 404), DarkGrey);
    EXPECT_EQ(At(surface, 341, 426), DarkGrey);
    EXPECT_EQ(At(surface, 210, 418), Black);
    EXPECT_EQ(At(surface, 330, 412), Black);
    EXPECT_EQ(At(surface, 200, 418), LightGrey);  // beside the triangle
    // The level text between the boxes.
    const QRect text = Bounds(surface, SelectorText, Black);
    ASSERT_FALSE(text.isNull());
    EXPECT_LE(std::abs(text.center().x() - 270), 4);

    // A click on the raise arrow turns it light red until the refresh.
    ASSERT_EQ(test::Number(scene.HitTest(200, 405)), 10);
    scene.Render(surface, 0, 0);
    EXPECT_EQ(At(surface, 199, 404), Rgb(0xFF, 0x80, 0x80));
    EXPECT_EQ(At(surface, 319, 404), DarkGrey);
    scene.Refresh();
    scene.Render(surface, 0, 0);
    EXPECT_EQ(At(surface, 199, 404), DarkGrey);
    EXPECT_EQ(At(surface, 319, 404), LightGrey);
}

}  // namespace
}  // namespace kopa
