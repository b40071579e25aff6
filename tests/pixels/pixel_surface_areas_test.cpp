// The pixel surface's dirty areas, what a front end copies out after a
// render, and its block copies, at the whole scales and between them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/pixel_surface.h"

namespace kopa {
namespace {

using Rect = PixelSurface::Rect;

// Scales in quarters: the whole ones and those between 1 and 2.
constexpr int Steps[] = {4, 5, 6, 7, 8, 10, 12, 16};

// Draws small rectangles and block copies at scales 1 to 4, then checks which areas the surface
// reports as dirty and which pixels the copies left. Areas are in logical pixels with right and
// bottom exclusive, so one expectation serves every scale. Taking the areas also clears them,
// which is why the tests take once to drop earlier drawing before the step they measure. Show
// spells areas out for failure messages, and Logical reduces device pixels to one character per
// block.
std::string Show(const std::vector<Rect>& areas) {
    std::string text;
    for (const Rect& r : areas)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + ") ";
    return text;
}

// The fills are drawn in the order given, and the areas must come back in the order expected,
// since the vectors are compared element by element.
struct AreasCase {
    const char* what;
    std::vector<Rect> fills;
    std::vector<Rect> expected;
};

TEST(PixelSurfaceAreas, AreNoMoreThanWasDrawnOnTheVisibleRows) {
    std::vector<Rect> many;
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
        {"united until none overlap: the union of two reaching a third",
         {{0, 0, 22, 10}, {20, 20, 30, 30}, {25, 0, 35, 25}},
         {{0, 0, 35, 30}}},
        {"below the visible rows", {{0, 600, 550, 700}}, {}},
        {"across the edge of the visible rows", {{0, 540, 10, 560}}, {{0, 540, 10, 550}}},
        {"more than the limit: their bounding rectangle", many, {{10, 10, 420, 20}}},
    };
    for (const int quarters : Steps) {
        for (const AreasCase& c : cases) {
            PixelSurface surface(quarters);
            surface.TakeVisibleDirtyAreas();
            for (const Rect& f : c.fills) surface.FillRect(f.left, f.top, f.right, f.bottom, 0xFF);
            const std::vector<Rect> areas = surface.TakeVisibleDirtyAreas();
            EXPECT_EQ(areas, c.expected) << c.what << " at " << quarters << " quarters"
                                         << ": " << Show(areas);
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
    for (const int quarters : Steps) {
        PixelSurface surface(quarters);
        surface.FillRect(0, 600, 400, 900, 0x00FF00);
        surface.BlockCopy(0, 600, 400, 300, 70, 170);
        surface.TakeVisibleDirtyAreas();
        surface.BlockCopy(0, 600, 400, 300, 70, 170);
        EXPECT_TRUE(surface.TakeVisibleDirtyAreas().empty())
            << "nothing changed at " << quarters << " quarters";
        surface.FillRect(100, 700, 120, 710, 0xFF);  // rows 100 to 109 of the band
        surface.BlockCopy(0, 600, 400, 300, 70, 170);
        EXPECT_EQ(surface.TakeVisibleDirtyAreas(), (std::vector<Rect>{{70, 270, 470, 280}}))
            << "at " << quarters << " quarters";
    }
}

// The logical pixels of (x, y, w, h) as characters: '.' black, 'r' red,
// 'g' green, '?' anything else; every block must be whole.
std::vector<std::string> Logical(const PixelSurface& surface, int x, int y, int w, int h) {
    const auto D = [&surface](int logical) { return surface.Device(logical); };
    std::vector<std::string> rows;
    for (int ly = y; ly < y + h; ++ly) {
        std::string row;
        for (int lx = x; lx < x + w; ++lx) {
            const std::uint32_t word =
                surface.Pixels()[static_cast<std::size_t>(D(ly)) * surface.PixelWidth() + D(lx)];
            bool whole = true;
            for (int py = D(ly); py < D(ly + 1); ++py)
                for (int px = D(lx); px < D(lx + 1); ++px)
                    whole = whole &&
                            surface.Pixels()[static_cast<std::size_t>(py) * surface.PixelWidth() +
                                             px] == word;
            row += !whole                ? '!'
                   : word == 0xFF000000u ? '.'
                   : word == 0xFFFF0000u ? 'r'
                   : word == 0xFF00FF00u ? 'g'
                                         : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(PixelSurfaceCopies, CopyWholeBlocksAndOnlyWhatLiesOnTheSurface) {
    constexpr Colour Red = Rgb(255, 0, 0);
    constexpr Colour Green = Rgb(0, 255, 0);
    for (const int quarters : Steps) {
        PixelSurface surface(quarters);
        // A 3 by 2 pattern in the top-left corner, copied from two to the
        // left of and above the corner: what lies off the surface is not
        // copied, the rest lands two to the right and below.
        surface.FillRect(0, 0, 3, 2, Red);
        surface.FillRect(1, 1, 2, 2, Green);
        surface.BlockCopy(-2, -2, 5, 5, 10, 10);
        EXPECT_EQ(Logical(surface, 10, 10, 6, 5),
                  (std::vector<std::string>{"......", "......", "..rrr.", "..rgr.", "......"}))
            << "from off the top-left at " << quarters << " quarters";
        // Onto the bottom-right corner: only its first 2 by 1 land.
        surface.BlockCopy(0, 0, 3, 2, Surface::Width - 2, Surface::Height - 1);
        EXPECT_EQ(Logical(surface, Surface::Width - 3, Surface::Height - 2, 3, 2),
                  (std::vector<std::string>{"...", ".rr"}))
            << "onto the bottom-right corner at " << quarters << " quarters";
        // Overlapping itself, down and to the right by one.
        surface.BlockCopy(0, 0, 3, 2, 1, 1);
        EXPECT_EQ(Logical(surface, 0, 0, 5, 4),
                  (std::vector<std::string>{"rrr..", "rrrr.", ".rgr.", "....."}))
            << "onto itself at " << quarters << " quarters";
        // Onto itself again, to the left by one on the same rows.
        surface.BlockCopy(1, 1, 4, 2, 0, 1);
        EXPECT_EQ(Logical(surface, 0, 0, 5, 4),
                  (std::vector<std::string>{"rrr..", "rrr..", "rgr..", "....."}))
            << "onto itself leftwards at " << quarters << " quarters";
        // Wholly off the surface: nothing.
        surface.TakeVisibleDirtyAreas();
        surface.BlockCopy(0, 0, 3, 2, Surface::Width, 0);
        surface.BlockCopy(-5, 0, 3, 2, 0, 0);
        EXPECT_TRUE(surface.TakeVisibleDirtyAreas().empty()) << "at " << quarters << " quarters";
    }
}

}  // namespace
}  // namespace kopa
