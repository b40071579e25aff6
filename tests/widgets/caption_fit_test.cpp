#include <gtest/gtest.h>

#include <string>

#include "pixels/cp932_decoder.h"
#include "pixels/pixel_surface.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

// Every scrambled caption decodes to proper code page 932 text and fits the
// place the screens give it, measured in the real user-interface font.
class CaptionFit : public testing::Test {
  protected:
    PixelSurface surface;

    // The decoded caption, checked to be text without replacement characters.
    template <std::size_t N>
    std::string Caption(const std::array<unsigned char, N>& block) {
        const std::string text = DecodeCaption(block);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(Cp932Decoder::Decode(text).find(Cp932Decoder::Replacement), std::u32string::npos)
            << text;
        return text;
    }
};

TEST_F(CaptionFit, LevelSelectorTextFitsBetweenTheArrowBoxes) {
    // The boxes end at x + 27 and start at x + 123.
    const std::string level = Caption(captions::LevelCaption);
    for (int n = 1; n <= 5; ++n) EXPECT_LE(surface.TextWidth(level + ":" + IntToText(n)), 96) << n;
}

TEST_F(CaptionFit, LabelButtonCaptionsFitTheirButtons) {
    for (const std::string& caption :
         {Caption(captions::RecordsButtonCaption), Caption(captions::BackButtonCaption)})
        EXPECT_LE(surface.TextWidth(caption), 48);
}

TEST_F(CaptionFit, RecordsHeadingFitsTheTitleBox) {
    EXPECT_LE(surface.TextWidth(Caption(captions::RecordsHeading)), 540);
}

TEST_F(CaptionFit, RecordsRowLeavesRoomForAScore) {
    // Label left-aligned and score right-aligned in one 130-pixel row box.
    const std::string level = Caption(captions::LevelCaption);
    EXPECT_LE(surface.TextWidth(level + " 5") + surface.TextWidth(" 99"), 130);
}

TEST_F(CaptionFit, StatusMessagesFitTheTextArea) {
    // From the text origin at x + 20 to the text area's right edge at x + 290.
    for (std::size_t i = 0; i < captions::StatusMessages.size(); ++i)
        EXPECT_LE(surface.TextWidth(Caption(captions::StatusMessages[i])), 270)
            << "message " << i + 1;
}

}  // namespace
}  // namespace kopa
