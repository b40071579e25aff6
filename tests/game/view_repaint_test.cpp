// What a view paints anew after a call of the session, at the placements
// front ends meet, in areas worked out by hand; and the whole view after it
// was hidden.
#include "game/view_repaint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kopa {
namespace {

GameSession::Report Drawn(const std::vector<Rect>& areas, bool whole = false) {
    GameSession::Report report;
    report.drawn = areas;
    report.whole = whole;
    return report;
}

struct Case {
    std::string what;
    PicturePlacement place;
    std::vector<Rect> drawn;
    int width;
    int height;
    std::vector<Rect> painted;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class RepaintTest : public ::testing::TestWithParam<Case> {};

TEST_P(RepaintTest, PaintsTheViewUnitsThatShowTheDrawnAreas) {
    const Case& c = GetParam();
    ViewRepaint repaint;
    const ViewRepaint::Areas areas =
        repaint.After(Drawn(c.drawn), c.place, c.width, c.height, true);
    EXPECT_FALSE(areas.whole);
    EXPECT_EQ(std::vector<Rect>(areas.areas.begin(), areas.areas.end()), c.painted);
    EXPECT_FALSE(repaint.SeenAgain()) << "nothing was drawn unseen";
}

// Win32 counts device pixels (ratio 1); Qt at 1.5 has its view 25 logical
// pixels below the menu bar, device row 37.5, the picture from row 38.
INSTANTIATE_TEST_SUITE_P(
    Views, RepaintTest,
    ::testing::Values(
        Case{"Win32 at 1", PicturePlacement(4), {{10, 20, 30, 40}}, 550, 550, {{10, 20, 30, 40}}},
        // Logical row 41 begins at device row 61 (61.5 rounded down).
        Case{"Win32 at 1.5", PicturePlacement(6), {{10, 20, 30, 41}}, 825, 825, {{15, 30, 45, 61}}},
        // Device rows 30 to 61 are view rows 20.33 to 41: whole rows 20 to 41.
        Case{"Qt at 1.5",
             PicturePlacement(6, 1.5, 0, 25),
             {{10, 20, 30, 41}},
             550,
             550,
             {{10, 20, 30, 41}}},
        Case{"Qt at 2",
             PicturePlacement(8, 2, 0, 25),
             {{1, 2, 3, 4}, {5, 6, 7, 8}},
             550,
             550,
             {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        // A view smaller than the picture (a tiling window manager).
        Case{"clipped to the view",
             PicturePlacement(4),
             {{90, 80, 200, 95}},
             100,
             90,
             {{90, 80, 100, 90}}},
        Case{"beyond the view",
             PicturePlacement(4),
             {{0, 95, 50, 120}, {5, 5, 6, 6}},
             100,
             90,
             {{5, 5, 6, 6}}},
        // Rows below the visible picture are never shown.
        Case{"below the picture", PicturePlacement(4), {{0, 550, 550, 600}}, 600, 600, {}},
        Case{"a view of no size", PicturePlacement(4), {{0, 0, 10, 10}}, 0, 0, {}}));

TEST(ViewRepaint, AWholePictureIsTheWholeView) {
    const std::vector<Rect> all{{0, 0, 550, 550}};
    ViewRepaint repaint;
    const ViewRepaint::Areas areas =
        repaint.After(Drawn(all, true), PicturePlacement(4), 550, 550, true);
    EXPECT_TRUE(areas.whole);
    EXPECT_FALSE(areas.Empty());
    EXPECT_TRUE(repaint.After(Drawn({}), PicturePlacement(4), 550, 550, true).Empty());
}

TEST(ViewRepaint, WhatWasDrawnUnseenIsTheWholeViewOnceSeenAgain) {
    const std::vector<Rect> some{{10, 10, 20, 20}};
    const PicturePlacement place(4);
    ViewRepaint repaint;
    // Hidden and nothing drawn: seen again, nothing to paint.
    EXPECT_TRUE(repaint.After(Drawn({}), place, 550, 550, false).Empty());
    EXPECT_FALSE(repaint.SeenAgain());
    // Drawn twice while hidden (a minimised window has a view of no size):
    // nothing painted then, the whole view once, when it is seen again.
    EXPECT_TRUE(repaint.After(Drawn(some), place, 550, 550, false).Empty());
    EXPECT_TRUE(repaint.After(Drawn(some), place, 0, 0, false).Empty());
    EXPECT_TRUE(repaint.SeenAgain());
    EXPECT_FALSE(repaint.SeenAgain());
    // Drawn while seen: painted at once, nothing left for later.
    EXPECT_EQ(repaint.After(Drawn(some), place, 550, 550, true).areas.size(), 1u);
    EXPECT_FALSE(repaint.SeenAgain());
}

}  // namespace
}  // namespace kopa
