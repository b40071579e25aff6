/*
 * Checks the small 50 by 30 button through the calls it makes on a recording surface. SetState
 * picks a fill colour and clears the valid flag, and the next Render paints and sets the flag
 * again, while Draw is used where only the picture matters. Colours are written blue, green, red,
 * so 400000 is dark blue and 0080FF is orange.
 */
#include "widgets/label_button.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

using Calls = std::vector<std::string>;

TEST(LabelButton, NewButtonIsHiddenInTheScreenColour) {
    LabelButton button;
    EXPECT_EQ(test::Number(button.State()), 0);
    EXPECT_EQ(button.Fill(), 0x00400000u);
    EXPECT_EQ(button.Caption(), "");
    EXPECT_FALSE(button.Valid());

    // Drawn anyway, but all in dark blue: invisible on the dark blue screens.
    LabelButton labelled("ab");
    // The recording surface counts 8 pixels a byte, so "ab" is 16 wide and starts at 480 + 25 - 8
    // = 497.
    test::RecordingSurface surface;
    labelled.Draw(surface, 480, 450);
    EXPECT_EQ(surface.calls,
              (Calls{"fill 480 450 530 480 400000", "textout 497 456 400000 400000 ab"}));
}

struct StateCase {
    int state;
    Colour fill;
    const char* fillText;
};

std::ostream& operator<<(std::ostream& out, const StateCase& c) {
    return out << "state " << c.state;
}

class LabelButtonStates : public ::testing::TestWithParam<StateCase> {};

// Goes into the tested state from both other states. The Render before the change sets the valid
// flag, without which the later check that SetState cleared it would prove nothing. The caption
// starts at 480 + 25 - 16 = 489.
TEST_P(LabelButtonStates, SetStateTakesTheFillOfTheStateAndRepaints) {
    const StateCase& c = GetParam();
    LabelButton button(DecodeCaption(captions::RecordsButtonCaption));  // 4 bytes, 32 pixels
    // Start from every other state, already drawn.
    for (int from : {0, 1, 2}) {
        if (from == c.state) continue;
        button.SetState(test::As<LabelButton::ButtonState>(from));
        test::RecordingSurface surface;
        button.Render(surface, 0, 0);
        ASSERT_TRUE(button.Valid());

        button.SetState(test::As<LabelButton::ButtonState>(c.state));
        EXPECT_EQ(test::Number(button.State()), c.state);
        EXPECT_EQ(button.Fill(), c.fill);
        EXPECT_FALSE(button.Valid()) << "from " << from;

        // Drops the calls of the first Render, so that the comparison sees the repaint alone.
        surface.Clear();
        button.Render(surface, 480, 450);
        EXPECT_EQ(surface.calls, (Calls{std::string("fill 480 450 530 480 ") + c.fillText,
                                        std::string("textout 489 456 400000 ") + c.fillText + " " +
                                            button.Caption()}));
    }
}

INSTANTIATE_TEST_SUITE_P(States, LabelButtonStates,
                         ::testing::Values(StateCase{0, 0x00400000, "400000"},
                                           StateCase{1, 0x00FFFFFF, "FFFFFF"},
                                           StateCase{2, 0x000080FF, "0080FF"}));

TEST(LabelButton, SettingTheSameStateAgainStillRepaints) {
    LabelButton button;
    button.SetState(LabelButton::ButtonState::Normal);
    test::RecordingSurface surface;
    // Makes the button valid first, so that only the second SetState can have cleared the flag.
    button.Render(surface, 0, 0);
    button.SetState(LabelButton::ButtonState::Normal);
    EXPECT_FALSE(button.Valid());
    EXPECT_EQ(button.Fill(), 0x00FFFFFFu);
}

TEST(LabelButton, WideCaptionSpillsOverBothSides) {
    LabelButton button(std::string(10, 'w'));  // 80 pixels on a 50-pixel button
    button.SetState(LabelButton::ButtonState::Normal);
    test::RecordingSurface surface;
    button.Draw(surface, 100, 0);
    // The start is 100 + 25 - 40 = 85, left of the button's own edge; call 0 is the fill.
    EXPECT_EQ(surface.calls.at(1), "textout 85 6 400000 FFFFFF wwwwwwwwww");
}

}  // namespace
}  // namespace kopa
