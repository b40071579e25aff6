/*
 * Checks a pad of six boxes through its lit flags and through the exact drawing calls it leaves on
 * a recording surface. Mark and ClearMarks change the flags and drop the valid flag; Render then
 * paints the whole pad and sets the flag again, and paints nothing while it is set. Expected calls
 * are built as text and compared with the recorder's strings, so order and spelling both count.
 * Calls pile up on the surface, so tests that render more than once clear it in between.
 */
#include "play/number_pad.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "support/recording_surface.h"

namespace kopa {
namespace {

using Flags = std::array<int, 6>;

Flags FlagsOf(const NumberPad& pad) {
    return {pad.IsLit(0), pad.IsLit(1), pad.IsLit(2), pad.IsLit(3), pad.IsLit(4), pad.IsLit(5)};
}

// The fills of the six boxes, in drawing order, as the recorder writes them.
std::vector<std::string> BoxFills(const test::RecordingSurface& surface) {
    std::vector<std::string> fills;
    for (const auto& call : surface.calls)
        if (call.rfind("fill", 0) == 0) fills.push_back(call);
    // Render fills the strip before the boxes, so the first fill is dropped. The list must hold at
    // least that one, as erase needs an element to remove.
    fills.erase(fills.begin());  // the black strip
    return fills;
}

// Boxes are 36 pixels square, 40 apart, with a margin of 5. With x = 77, box 0 spans 82 to 118 and
// box 5 spans 282 to 318, 5 short of the strip's right edge at 323.
std::string Box(int x, int y, int i, bool lit) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "fill %d %d %d %d %s", x + 5 + 40 * i, y + 5,
                  x + 41 + 40 * i, y + 41, lit ? "00FFFF" : "FFFFFF");
    return buffer;
}

// The call is tested on a template parameter, so a refused call makes the concept false instead of
// stopping the build. An int converts to bool implicitly, so a lone bool parameter would accept
// the 2.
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

TEST(NumberPad, FreshPadDrawsSixWhiteDieFacesOnABlackStrip) {
    NumberPad pad;
    EXPECT_EQ(FlagsOf(pad), Flags{});
    test::RecordingSurface surface;
    pad.Render(surface, 77, 97);

    std::vector<std::string> expected = {"fill 77 97 323 143 000000"};
    // Face by face, the pip centres from the box's corner.
    const std::vector<std::vector<Point>> faces = {
        {{18, 18}},
        {{9, 9}, {27, 27}},
        {{9, 9}, {18, 18}, {27, 27}},
        {{9, 9}, {27, 9}, {9, 27}, {27, 27}},
        {{9, 9}, {27, 9}, {9, 27}, {27, 27}, {18, 18}},
        {{9, 9}, {9, 18}, {9, 27}, {27, 9}, {27, 18}, {27, 27}},
    };
    for (int i = 0; i < 6; ++i) {
        expected.push_back(Box(77, 97, i, false));
        // The corner of the box's fill, 77 + 5. The single pip of face 0 is centred at 82 + 18 =
        // 100 and 102 + 18 = 120, giving the ellipse 97 117 103 123.
        const int left = 82 + 40 * i;
        for (const Point& p : faces[i]) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "ellipse %d %d %d %d 000000 000000",
                          left + p.x - 3, 102 + p.y - 3, left + p.x + 3, 102 + p.y + 3);
            expected.push_back(buffer);
        }
    }
    EXPECT_EQ(surface.calls, expected);
    EXPECT_TRUE(pad.Valid());
}

TEST(NumberPad, LitBoxesAreYellowAndGoBackToWhite) {
    NumberPad pad;
    test::RecordingSurface surface;

    pad.Mark(3, true);
    pad.Render(surface, 0, 0);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(Box(0, 0, i, i == 3));
    EXPECT_EQ(BoxFills(surface), expected);

    surface.Clear();
    // Box 3 is still lit from the first drawing, so three lit boxes are expected: rendering does
    // not use up the marks.
    pad.Mark(0, true);
    pad.Mark(5, true);
    pad.Render(surface, 10, 20);
    expected.clear();
    for (int i = 0; i < 6; ++i) expected.push_back(Box(10, 20, i, i == 0 || i == 3 || i == 5));
    EXPECT_EQ(BoxFills(surface), expected);

    surface.Clear();
    pad.Mark(3, false);
    pad.ClearMarks();
    pad.Render(surface, 10, 20);
    expected.clear();
    for (int i = 0; i < 6; ++i) expected.push_back(Box(10, 20, i, false));
    EXPECT_EQ(BoxFills(surface), expected);
}

TEST(NumberPad, RendersAgainOnlyAfterAChange) {
    NumberPad pad;
    test::RecordingSurface surface;
    pad.Render(surface, 0, 0);
    surface.Clear();
    pad.Render(surface, 0, 0);
    EXPECT_TRUE(surface.calls.empty());
    // Index 9 lights nothing, yet the call alone is enough to make the next Render draw.
    pad.Mark(9, true);
    pad.Render(surface, 0, 0);
    EXPECT_FALSE(surface.calls.empty());
}

}  // namespace
}  // namespace kopa
