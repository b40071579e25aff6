// What the play screen's recorded pictures (tests/pixels/references/) cannot
// show of its instruments: the gauge drawn a strip at a time matches a whole
// drawing at every tick.
#include <gtest/gtest.h>

#include "gfx/rect.h"
#include "pixels/pixel_surface.h"
#include "play/turn_clock.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

using test::Area;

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
