/*
 * Checks a text button's defaults, its fill colour, where its caption goes and when it is painted
 * again. Draw makes two calls, a 200 by 50 fill and then the text, which the tests read back as
 * lines from a recording surface. Render makes them only while the valid flag is clear, and
 * SetState clears it.
 */
#include "widgets/text_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

// A recording surface whose texts all measure a chosen width.
class FixedWidthSurface : public test::RecordingSurface {
  public:
    explicit FixedWidthSurface(int textWidth) : width(textWidth) {}
    // Ignores both text and font, so a test can pick odd, tiny or oversized widths without finding
    // a caption that measures so.
    int TextWidth(std::string_view, FontId) override { return width; }
    int width;
};

TEST(TextButton, NewButtonIsIdleWhiteAndInvalid) {
    TextButton button;
    EXPECT_EQ(button.Caption(), "");
    EXPECT_EQ(test::Number(button.State()), 0);
    EXPECT_EQ(button.IdleGrey(), 255);
    EXPECT_FALSE(button.Valid());
}

// How the button looks idle and pressed is held by the title's recorded
// states (tests/pixels); here, where it goes and when it is drawn again.
TEST(TextButton, DrawsTheSamePictureAtAnyOrigin) {
    for (const auto state : {TextButton::ButtonState::Idle, TextButton::ButtonState::Pressed}) {
        TextButton button("START");
        button.SetState(state);
        EXPECT_EQ(test::MovedAlike(button, {10, 20}, {170, 300}, 200, 50), "")
            << test::Number(state);
    }
}

TEST(TextButton, IdleFillUsesTheLowByteOfTheGreyInEveryChannel) {
    TextButton button;
    // The low byte of 0x3C0 is C0, and the higher bits are dropped. The same grey also serves as
    // the background of the text.
    button.SetIdleGrey(0x3C0);
    test::RecordingSurface surface;
    button.Draw(surface, 0, 0);
    EXPECT_EQ(surface.calls.at(0), "fill 0 0 200 50 C0C0C0");
    // An empty caption is still drawn, at the middle of the button, 200 / 2 = 100; the line
    // therefore ends in a space.
    EXPECT_EQ(surface.calls.at(1), "textout 100 16 000000 C0C0C0 ");
}

TEST(TextButton, CaptionIsCentredWithTheHalfWidthTruncated) {
    struct Case {
        int width;
        int expectedX;
    };
    // 41 / 2 is 20; a text wider than the button spills over both sides.
    for (const Case c : {Case{41, 150}, Case{1, 170}, Case{0, 170}, Case{260, 40}}) {
        FixedWidthSurface surface(c.width);
        TextButton button("x");
        button.Draw(surface, 70, 0);
        ASSERT_EQ(surface.calls.size(), 2u);
        EXPECT_EQ(surface.calls[1],
                  "textout " + std::to_string(c.expectedX) + " 16 000000 FFFFFF x")
            << "width " << c.width;
    }
}

TEST(TextButton, SetStateClearsTheValidFlagSoTheNextRenderRepaints) {
    TextButton button("START");
    test::RecordingSurface surface;
    button.Render(surface, 170, 300);
    EXPECT_TRUE(button.Valid());
    // Drops the calls of the first render, so anything recorded below would come from the second.
    surface.Clear();
    button.Render(surface, 170, 300);
    EXPECT_TRUE(surface.calls.empty());

    // The repeated 1 shows that setting the current state again also repaints. Each pass ends with
    // a render, so the next one starts from a valid button.
    for (int state : {1, 1, 0}) {
        button.SetState(test::As<TextButton::ButtonState>(state));
        EXPECT_EQ(test::Number(button.State()), state);
        EXPECT_FALSE(button.Valid());
        EXPECT_EQ(test::RenderCalls(button, 170, 300), test::DrawCalls(button, 170, 300));
        EXPECT_TRUE(button.Valid());
    }
}

}  // namespace
}  // namespace kopa
