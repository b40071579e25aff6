#include "play/number_pad.h"

#include <gtest/gtest.h>

#include <array>

#include "support/recording_surface.h"

namespace kopa {
namespace {

using Flags = std::array<int, 6>;

Flags FlagsOf(const NumberPad& pad) {
    return {pad.IsLit(0), pad.IsLit(1), pad.IsLit(2), pad.IsLit(3), pad.IsLit(4), pad.IsLit(5)};
}

// How the pad looks, its lit box too, is held by the recorded play screens
// (tests/pixels); here, which boxes are lit and when it is drawn again.
template <typename T>
concept MarksWithANumber = requires(T& pad) {
    pad.Mark(2, 2);
};

TEST(NumberPad, MarkSetsOnlyValidBoxesAndAlwaysRedraws) {
    struct Case {
        int index;
        bool value;
        Flags after;
    };
    const Flags start = {0, 1, 0, 0, 0, 0};
    for (const Case& c : {
             Case{3, true, {0, 1, 0, 1, 0, 0}},
             Case{0, true, {1, 1, 0, 0, 0, 0}},
             Case{5, true, {0, 1, 0, 0, 0, 1}},
             Case{1, false, {0, 0, 0, 0, 0, 0}},
             Case{3, false, start},
             Case{6, true, start},
             Case{-1, true, start},
             Case{6, false, start},
         }) {
        SCOPED_TRACE(::testing::Message() << "Mark(" << c.index << ", " << c.value << ")");
        NumberPad pad;
        // Box 1 is lit and the pad set valid first, so that index 6 or -1 can show both things at
        // once: the flags stay as they were and the valid flag still drops.
        pad.Mark(1, true);
        pad.SetValid(true);
        pad.Mark(c.index, c.value);
        EXPECT_EQ(FlagsOf(pad), c.after);
        EXPECT_FALSE(pad.Valid());
    }
    // A box is lit or not: a number such as 2 is refused at compile time.
    static_assert(!MarksWithANumber<NumberPad>);
}

TEST(NumberPad, ClearMarksUnlightsEveryBoxAndRedraws) {
    NumberPad pad;
    for (int i = 0; i < 6; ++i) pad.Mark(i, true);
    pad.SetValid(true);
    pad.ClearMarks();
    EXPECT_EQ(FlagsOf(pad), Flags{});
    EXPECT_FALSE(pad.Valid());
}

TEST(NumberPad, RendersAgainOnlyAfterAChange) {
    NumberPad pad;
    EXPECT_EQ(FlagsOf(pad), Flags{});
    test::RecordingSurface surface;
    pad.Render(surface, 0, 0);
    surface.Clear();
    pad.Render(surface, 0, 0);
    EXPECT_TRUE(surface.calls.empty());
    pad.Mark(9, true);
    pad.Render(surface, 0, 0);
    EXPECT_FALSE(surface.calls.empty());
}

}  // namespace
}  // namespace kopa
