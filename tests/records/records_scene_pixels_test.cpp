// What the records' recorded pictures (tests/pixels/references/) cannot
// show: a best score won while the screen is away shows once it is drawn
// again.
#include <gtest/gtest.h>

#include "gfx/rect.h"
#include "pixels/pixel_surface.h"
#include "records/records_scene.h"
#include "support/palette.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

using test::Count;
using namespace test::palette;

// Where a label never reaches and a right-aligned score of up to three digits does.
Rect ScorePart(int i) {
    return Rect::At({285, 195 + 30 * i}, 45, 30);
}

TEST(RecordsScenePixels, ANewBestScoreShowsOnceTheScreenIsDrawnAgain) {
    PixelSurface surface;
    RecordsScene scene;
    scene.Render(surface, 0, 0);
    scene.UpdateBest(2, 0);
    scene.Invalidate();
    scene.Render(surface, 0, 0);
    EXPECT_GT(Count(surface, ScorePart(2), White), 5);
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(Count(surface, ScorePart(i), White), 0) << "row " << i + 1;
}

}  // namespace
}  // namespace kopa
