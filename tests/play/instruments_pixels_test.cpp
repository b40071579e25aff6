// What the play screen's recorded pictures (tests/pixels/references/) cannot
// show of its instruments: every message of the status panel, and the gauge
// drawn a strip at a time matching a whole drawing at every tick.
#include <gtest/gtest.h>

#include "gfx/rect.h"
#include "pixels/pixel_surface.h"
#include "play/status_panel.h"
#include "play/turn_clock.h"
#include "support/palette.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

using test::Area;
using test::At;
using test::Bounds;
using test::Count;
using namespace test::palette;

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
        const Rect text = Bounds(surface, Rect::At({50, 20}, 300, 70), White);
        ASSERT_FALSE(text.Empty());
        EXPECT_GE(text.left, 70);
        EXPECT_GE(text.top, 43);
        EXPECT_LE(text.right, 340) << "fits inside the text area";
        EXPECT_LE(text.bottom, 80);
        EXPECT_GT(Count(surface, text, White), 50);

        panel.SetMessage(StatusPanel::Message::None);
        panel.Render(surface, 50, 20);
        EXPECT_EQ(Count(surface, Rect::At({60, 30}, 280, 50), Black), 280 * 50);
    }
}

// The gauge drawn tick by tick, a strip at a time, through beats, colour
// changes and a rest, shows at every tick what a whole drawing would.
TEST(TurnClockPixels, StripByStripTheGaugeShowsWhatAWholeDrawingWould) {
    const Rect gauge = Rect::At({370, 30}, 100, 50);
    PixelSurface surface;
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
        clock.Render(surface, gauge.left, gauge.top);

        PixelSurface fresh;
        fresh.FillRect(0, 0, 550, 550, 0x00FFFF80);
        TurnClock whole = clock;
        whole.Cover();
        whole.Render(fresh, gauge.left, gauge.top);
        ASSERT_EQ(Area(surface, gauge), Area(fresh, gauge));
    }
}

}  // namespace
}  // namespace kopa
