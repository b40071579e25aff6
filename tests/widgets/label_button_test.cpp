#include "widgets/label_button.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/recording_surface.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

using Calls = std::vector<std::string>;

TEST(LabelButton, NewButtonIsHiddenInTheScreenColour) {
    LabelButton button;
    EXPECT_EQ(button.buttonState, 0);
    EXPECT_EQ(button.fillColour, 0x00400000u);
    EXPECT_EQ(button.caption, "");
    EXPECT_EQ(button.valid, 0);

    // Drawn anyway, but all in dark blue: invisible on the dark blue screens.
    button.caption = "ab";
    test::RecordingSurface surface;
    button.Draw(surface, 480, 450);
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

TEST_P(LabelButtonStates, SetStateTakesTheFillOfTheStateAndRepaints) {
    const StateCase& c = GetParam();
    LabelButton button;
    button.caption = DecodeCaption(captions::RecordsButtonCaption);  // 4 bytes, 32 pixels
    // Start from every other state, already drawn.
    for (int from : {0, 1, 2}) {
        if (from == c.state) continue;
        button.SetState(from);
        test::RecordingSurface surface;
        button.Render(surface, 0, 0);
        ASSERT_EQ(button.valid, 1);

        button.SetState(c.state);
        EXPECT_EQ(button.buttonState, c.state);
        EXPECT_EQ(button.fillColour, c.fill);
        EXPECT_EQ(button.valid, 0) << "from " << from;

        surface.Clear();
        button.Render(surface, 480, 450);
        EXPECT_EQ(surface.calls, (Calls{std::string("fill 480 450 530 480 ") + c.fillText,
                                        std::string("textout 489 456 400000 ") + c.fillText + " " +
                                            button.caption}));
    }
}

INSTANTIATE_TEST_SUITE_P(States, LabelButtonStates,
                         ::testing::Values(StateCase{0, 0x00400000, "400000"},
                                           StateCase{1, 0x00FFFFFF, "FFFFFF"},
                                           StateCase{2, 0x000080FF, "0080FF"}));

TEST(LabelButton, SettingTheSameStateAgainStillRepaints) {
    LabelButton button;
    button.SetState(1);
    test::RecordingSurface surface;
    button.Render(surface, 0, 0);
    button.SetState(1);
    EXPECT_EQ(button.valid, 0);
    EXPECT_EQ(button.fillColour, 0x00FFFFFFu);
}

TEST(LabelButton, WideCaptionSpillsOverBothSides) {
    LabelButton button;
    button.SetState(1);
    button.caption = std::string(10, 'w');  // 80 pixels on a 50-pixel button
    test::RecordingSurface surface;
    button.Draw(surface, 100, 0);
    EXPECT_EQ(surface.calls.at(1), "textout 85 6 400000 FFFFFF wwwwwwwwww");
}

}  // namespace
}  // namespace kopa
