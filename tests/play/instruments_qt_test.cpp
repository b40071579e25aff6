/*
 * Draws the number pad, the turn clock and the status panel on their own onto pixel surfaces and
 * checks the result by single pixels, by counts of a colour and by the bounding box of a colour
 * within an area. State is set through the instruments' own methods, except in the bar test, which
 * writes the clock's fields directly. The last test instead compares two drawings of the gauge,
 * one built up over the ticks and one made whole.
 */
#include <gtest/gtest.h>

#include <QRect>

#include "pixels/pixel_surface.h"
#include "play/number_pad.h"
#include "play/status_panel.h"
#include "play/turn_clock.h"
#include "support/palette.h"
#include "support/surface_pixels.h"
#include "support/test_access.h"

namespace kopa {
namespace {

using test::At;
using test::Bounds;
using test::Count;
using namespace test::palette;

// The inside of box i, 0 to 5, for a pad drawn at (77, 97): 36 pixels square with a 4-pixel black
// gap to the next. Box 0 spans x 82 to 117 and box 1 starts at 122.
QRect Box(int i) {
    return QRect(82 + 40 * i, 102, 36, 36);
}

TEST(NumberPadPixels, SixFacesOnABlackStripWithTheLitBoxYellow) {
    PixelSurface surface;
    // A fresh surface is black like the strip, so without this fill the checks just outside the
    // strip could not tell where it ends.
    surface.FillRect(0, 0, 550, 550, 0x00FFFF80);
    NumberPad pad;
    pad.Mark(3, true);
    pad.Render(surface, 77, 97);

    // The strip and its edges.
    for (const auto& [x, y] : {std::pair{77, 97},
                               {322, 97},
                               {77, 142},
                               {322, 142},
                               {79, 120},
                               {118, 120},
                               {121, 120},
                               {320, 120},
                               {100, 139}})
        EXPECT_EQ(At(surface, x, y), Black) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{76, 97}, {323, 120}, {100, 96}, {100, 143}})
        EXPECT_EQ(At(surface, x, y), 0x00FFFF80u) << x << ", " << y;

    // Face 1 has a single pip, so its black pixels give the size of one; at most 36 fit the 6 by 6
    // bounds checked below. The other faces are measured against this count.
    const int onePip = Count(surface, Box(0), Black);
    EXPECT_GE(onePip, 16);
    EXPECT_LE(onePip, 36);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QRect box = Box(i);
        const Colour face = i == 3 ? Yellow : White;
        // Corners in the box colour; every pixel is the box colour or a pip.
        for (const QPoint& p : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            EXPECT_EQ(At(surface, p.x(), p.y()), face);
        // The two counts together fill the box, which rules out a third colour.
        EXPECT_EQ(Count(surface, box, face) + Count(surface, box, Black), 36 * 36);
        EXPECT_EQ(Count(surface, box, Black), (i + 1) * onePip) << "one pip per point";
    }
    // The pips sit where the faces have them, 6 by 6 around their centres.
    const int left = Box(3).left();
    const int top = Box(3).top();
    for (const auto& [dx, dy] : {std::pair{9, 9}, {27, 9}, {9, 27}, {27, 27}}) {
        EXPECT_EQ(At(surface, left + dx, top + dy), Black);
        // The 11 by 11 window is wider than a pip but stops short of its neighbours: around centre
        // 9 it covers 4 to 14, the pip 6 to 11, and the next pip starts at 24.
        EXPECT_EQ(Bounds(surface, QRect(left + dx - 5, top + dy - 5, 11, 11), Black),
                  QRect(left + dx - 3, top + dy - 3, 6, 6));
    }
    EXPECT_EQ(At(surface, left + 18, top + 18), Yellow) << "face 4 has no middle pip";
    EXPECT_EQ(At(surface, Box(4).left() + 18, top + 18), Black) << "face 5 has";
    EXPECT_EQ(At(surface, Box(5).left() + 9, top + 18), Black);

    pad.ClearMarks();
    pad.Render(surface, 77, 97);
    EXPECT_EQ(Count(surface, Box(3), Yellow), 0);
    EXPECT_EQ(Count(surface, Box(3), White), 36 * 36 - 4 * onePip);
}

TEST(TurnClockPixels, BarInTheStateColourOverTheBlackTrack) {
    PixelSurface surface;
    TurnClock clock;
    // With 50 of 100 left, half of the 80-pixel bar remains, at the right: x 380 to 419 is black
    // track and 420 to 459 is yellow.
    clock.Restart(100);
    TestAccess::State(clock) = ClockState::Due;
    TestAccess::Remaining(clock) = 50;
    clock.Render(surface, 370, 30);

    // What is left of the 100 by 50 gauge around the 80 by 30 bar is all frame.
    EXPECT_EQ(Count(surface, QRect(370, 30, 100, 50), GreyBlue), 100 * 50 - 80 * 30);
    EXPECT_EQ(Bounds(surface, QRect(370, 30, 100, 50), Yellow), QRect(420, 40, 40, 30));
    EXPECT_EQ(Bounds(surface, QRect(370, 30, 100, 50), Black), QRect(380, 40, 40, 30));

    TestAccess::State(clock) = ClockState::Waiting;
    TestAccess::Remaining(clock) = 80;
    // The fields were assigned directly, so the redraw has to be asked for here. Waiting shows
    // only black track, even though 80 still remain.
    clock.Invalidate();
    clock.Render(surface, 370, 30);
    EXPECT_EQ(Count(surface, QRect(380, 40, 80, 30), Black), 80 * 30);
}

TEST(StatusPanelPixels, EveryMessageIsWhiteTextInsideTheBlackArea) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        PixelSurface surface;
        StatusPanel panel;
        panel.SetMessage(static_cast<StatusPanel::Message>(n));
        panel.Render(surface, 50, 20);

        EXPECT_EQ(At(surface, 50, 20), GreyBlue);
        EXPECT_EQ(At(surface, 349, 89), GreyBlue);
        EXPECT_EQ(At(surface, 60, 30), Black);
        EXPECT_EQ(At(surface, 339, 79), Black);
        // The white pixels' bounding box stands for the text; it must not be empty before its
        // edges mean anything.
        const QRect text = Bounds(surface, QRect(50, 20, 300, 70), White);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(text.left(), 70);
        EXPECT_GE(text.top(), 43);
        EXPECT_LE(text.right(), 339) << "fits inside the text area";
        EXPECT_LE(text.bottom(), 79);
        EXPECT_GT(Count(surface, text, White), 50);

        // Going back to no message has to wipe the old text, since the surface still holds it.
        panel.SetMessage(StatusPanel::Message::None);
        panel.Render(surface, 50, 20);
        EXPECT_EQ(Count(surface, QRect(60, 30, 280, 50), Black), 280 * 50);
    }
}

// The gauge drawn tick by tick, a strip at a time, through beats, colour
// changes and a rest, shows at every tick what a whole drawing would.
TEST(TurnClockPixels, StripByStripTheGaugeShowsWhatAWholeDrawingWould) {
    const QRect gauge(370, 30, 100, 50);
    PixelSurface surface;
    // Both surfaces get the same background, so pixels that drawing leaves alone compare equal.
    surface.FillRect(0, 0, 550, 550, 0x00FFFF80);
    TurnClock clock;
    clock.Restart(7);
    for (int tick = 0; tick < 60; ++tick) {
        SCOPED_TRACE(tick);
        if (tick == 12) clock.TakeChoice();
        if (tick == 20) clock.CallForChoice();
        if (tick == 27) clock.StartRest(1);
        if (tick == 44) clock.AwaitMoveEnd();
        clock.TickClock();
        clock.Render(surface, gauge.x(), gauge.y());

        PixelSurface fresh;
        fresh.FillRect(0, 0, 550, 550, 0x00FFFF80);
        // Covering a copy makes it draw everything while the running clock keeps its own record of
        // what it has drawn.
        TurnClock whole = clock;
        whole.Cover();
        whole.Render(fresh, gauge.x(), gauge.y());
        // Stops at the first tick that differs, as later strips are drawn over the same surface
        // and would carry the difference on.
        ASSERT_EQ(test::Picture(surface).copy(gauge), test::Picture(fresh).copy(gauge));
    }
}

}  // namespace
}  // namespace kopa
