/*
 * Checks how a label button's state and its valid flag work together. SetState stores the new
 * state and clears the flag, and the next Render then makes the same surface calls as Draw and
 * sets the flag again. The surface is a recording one, so painting is compared as lines of text
 * and no pixels are needed.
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

// How the button looks hidden, normal and pressed is held by the recorded
// title and records screens (tests/pixels); here, its states and when it is
// drawn again.
TEST(LabelButton, NewButtonIsHiddenAndInvalid) {
    LabelButton button;
    EXPECT_EQ(test::Number(button.State()), 0);
    EXPECT_EQ(button.Caption(), "");
    EXPECT_FALSE(button.Valid());
}

struct StateCase {
    int state;
};

std::ostream& operator<<(std::ostream& out, const StateCase& c) {
    return out << "state " << c.state;
}

class LabelButtonStates : public ::testing::TestWithParam<StateCase> {};

// Covers each ordered pair of different states, such as 0 to 2 and 2 to 0; setting the same state
// twice has its own test below.
TEST_P(LabelButtonStates, SetStateTakesTheStateAndRepaints) {
    const StateCase& c = GetParam();
    LabelButton button(DecodeCaption(captions::RecordsButtonCaption));  // 4 bytes, 32 pixels
    // Start from every other state, already drawn.
    for (int from : {0, 1, 2}) {
        if (from == c.state) continue;
        button.SetState(test::As<LabelButton::ButtonState>(from));
        test::RecordingSurface surface;
        // This render only makes the button valid, so the cleared flag checked below must come
        // from the second SetState.
        button.Render(surface, 0, 0);
        ASSERT_TRUE(button.Valid());

        button.SetState(test::As<LabelButton::ButtonState>(c.state));
        EXPECT_EQ(test::Number(button.State()), c.state);
        EXPECT_FALSE(button.Valid()) << "from " << from;
        EXPECT_EQ(test::RenderCalls(button, 480, 450), test::DrawCalls(button, 480, 450));
        EXPECT_TRUE(button.Valid());
    }
}

INSTANTIATE_TEST_SUITE_P(States, LabelButtonStates,
                         ::testing::Values(StateCase{0}, StateCase{1}, StateCase{2}));

TEST(LabelButton, SettingTheSameStateAgainStillRepaints) {
    LabelButton button;
    button.SetState(LabelButton::ButtonState::Normal);
    test::RecordingSurface surface;
    // Without this render the flag would still be clear from the first SetState, and the check
    // below would prove nothing.
    button.Render(surface, 0, 0);
    button.SetState(LabelButton::ButtonState::Normal);
    EXPECT_FALSE(button.Valid());
    EXPECT_EQ(test::Number(button.State()), 1);
}

TEST(LabelButton, WideCaptionSpillsOverBothSides) {
    LabelButton button(std::string(10, 'w'));  // 80 pixels on a 50-pixel button
    button.SetState(LabelButton::ButtonState::Normal);
    test::RecordingSurface surface;
    button.Draw(surface, 100, 0);
    // The left edge is 100 + (50 - 80) / 2 = 85, so the text sticks out 15 pixels on each side.
    EXPECT_EQ(surface.calls.at(1), "textout 85 6 400000 FFFFFF wwwwwwwwww");
}

}  // namespace
}  // namespace kopa
