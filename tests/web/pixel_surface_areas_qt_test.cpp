// The pixel surface's dirty areas: what a front end copies out after a render.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels/pixel_surface.h"

namespace kopa {
namespace {

using Rect = PixelSurface::Rect;

std::string Show(const std::vector<Rect>& areas) {
    std::string text;
    for (const Rect& r : areas)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + ") ";
    return text;
}

struct AreasCase {
    const char* what;
    std::vector<Rect> fills;
    // Compared as a list, so the order of the areas counts as well as their corners.
    std::vector<Rect> expected;
};

TEST(PixelSurfaceAreas, AreNoMoreThanWasDrawnOnTheVisibleRows) {
    std::vector<Rect> many;
    // The squares run from 10 to 20, 60 to 70 and so on up to 410 to 420. None touch, so it is
    // their number alone that makes the surface give one rectangle from 10 to 420.
    for (int i = 0; i < 9; ++i) many.push_back({10 + 50 * i, 10, 20 + 50 * i, 20});
    const AreasCase cases[] = {
        {"nothing drawn", {}, {}},
        {"two apart",
         {{10, 10, 20, 20}, {300, 400, 350, 420}},
         {{10, 10, 20, 20}, {300, 400, 350, 420}}},
        {"overlapping ones united", {{10, 10, 30, 30}, {20, 20, 40, 40}}, {{10, 10, 40, 40}}},
        {"a fill joining two",
         {{10, 10, 20, 20}, {40, 10, 50, 20}, {15, 12, 45, 14}},
         {{10, 10, 50, 20}}},
        {"below the visible rows", {{0, 600, 550, 700}}, {}},
        {"across the edge of the visible rows", {{0, 540, 10, 560}}, {{0, 540, 10, 550}}},
        {"more than the limit: their bounding rectangle", many, {{10, 10, 420, 20}}},
    };
    // The expected corners are the same at both scales, because areas are given in logical units
    // and not in device pixels.
    for (const int scale : {1, 2}) {
        for (const AreasCase& c : cases) {
            PixelSurface surface(scale);
            // A new surface counts its whole picture as dirty. This take throws that away, or it
            // would swallow the fills that follow.
            surface.TakeVisibleDirtyAreas();
            for (const Rect& f : c.fills) surface.FillRect(f.left, f.top, f.right, f.bottom, 0xFF);
            const std::vector<Rect> areas = surface.TakeVisibleDirtyAreas();
            EXPECT_EQ(areas, c.expected) << c.what << " at scale " << scale << ": " << Show(areas);
            EXPECT_TRUE(surface.TakeVisibleDirtyAreas().empty()) << c.what << ": taken";
        }
    }
}

TEST(PixelSurfaceAreas, StartWithTheWholePictureAndEndWithEitherTake) {
    PixelSurface surface;
    EXPECT_EQ(surface.TakeVisibleDirtyAreas(), (std::vector<Rect>{{0, 0, 550, 550}}));
    surface.FillRect(5, 5, 10, 10, 0xFF);
    EXPECT_FALSE(surface.TakeVisibleDirty().Empty());
    EXPECT_TRUE(surface.TakeVisibleDirtyAreas().empty()) << "the bounding take ends them too";
    surface.FillRect(5, 5, 10, 10, 0xFFFF);
    EXPECT_FALSE(surface.TakeVisibleDirtyAreas().empty());
    EXPECT_TRUE(surface.TakeVisibleDirty().Empty()) << "and the areas' take ends the bounding one";
}

TEST(PixelSurfaceAreas, ABlockCopyCountsOnlyTheRowsItChanged) {
    PixelSurface surface;
    surface.FillRect(0, 600, 400, 900, 0x00FF00);
    // Brings the visible copy into line with the band, so that the second copy finds only the
    // later fill different.
    surface.BlockCopy(0, 600, 400, 300, 70, 170);
    surface.TakeVisibleDirtyAreas();
    surface.FillRect(100, 700, 120, 710, 0xFF);  // rows 100 to 109 of the band
    surface.BlockCopy(0, 600, 400, 300, 70, 170);
    // Rows 700 to 710 of the source land at 700 - 600 + 170 = 270 to 280. Across, the area keeps
    // the copy's full width, 70 to 470, although only 170 to 190 changed.
    EXPECT_EQ(surface.TakeVisibleDirtyAreas(), (std::vector<Rect>{{70, 270, 470, 280}}));
}

}  // namespace
}  // namespace kopa
