// The pixel surface at scale 1 against the window's pictures recorded in
// references/: every state played again, and every text the game draws,
// every pixel alike; and at the whole scales 2, 3 and 4 against its own
// pictures recorded in references/scaled/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "pixels/pixel_surface.h"
#include "pixels/reference_states.h"
#include "pixels/scaled_references.h"
#include "pixels/text_sheet.h"
#include "support/picture_file.h"
#include "support/temp_dir.h"
#include "title/title_scene.h"

namespace kopa {
namespace {

// The folder of the recorded pictures: the tree's own, unless
// KOPA_REFERENCES_DIR names another (the test that shows a wrong picture
// fails its row does).
std::string Folder() {
    const char* other = std::getenv("KOPA_REFERENCES_DIR");
    return other != nullptr ? other : KOPA_REFERENCES_DIR;
}

std::optional<test::Picture> Recorded(const std::string& name) {
    return test::ReadPng(Folder() + "/" + name + ".png");
}

// The number of the first `rows` rows' pixels that differ, and the first few.
std::string Differences(const std::optional<test::Picture>& recorded, const PixelSurface& surface,
                        int rows) {
    if (!recorded || recorded->width != Surface::Width || recorded->height != rows)
        return "the recorded picture is missing or of another size";
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* got = surface.Pixels() + static_cast<std::size_t>(y) * Surface::Width;
        for (int x = 0; x < Surface::Width; ++x) {
            const std::uint32_t expected = recorded->At(x, y);
            if (expected == got[x]) continue;
            if (differing++ < 8)
                first << " (" << x << ", " << y << ") is " << std::hex << got[x] << " for "
                      << expected << std::dec << ";";
        }
    }
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels differ:" + first.str();
}

class PixelReferences : public ::testing::TestWithParam<test::ReferenceState> {};

TEST_P(PixelReferences, EveryVisiblePixelIsTheRecordedOne) {
    const test::ReferenceState& state = GetParam();
    test::TempDir dir("kopa-pixel-references");
    PixelSurface surface;
    test::ReferenceGame game(surface, dir.path, state.cleared, state.best);
    state.play(game);
    EXPECT_EQ(Differences(Recorded(state.name), surface, Surface::VisibleHeight), "")
        << state.shows;
}

std::string StateName(const ::testing::TestParamInfo<test::ReferenceState>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(States, PixelReferences, ::testing::ValuesIn(test::ReferenceStates),
                         StateName);

TEST(PixelTextReferences, EveryTextTheGameDrawsIsTheRecordedOne) {
    PixelSurface surface;
    test::DrawTextSheet(surface);
    EXPECT_EQ(Differences(Recorded("texts"), surface, Surface::Height), "");
}

// Where the pictures at 2, 3 and 4 were mended since they were recorded: a
// triangle's edges once reached out of the blocks of their own end points
// into the rest of the triangle's box. On the title with the level selector
// shown, the right arrow (a black triangle from (128, 8) to (142, 22) in the
// selector) then covered 1, 3 and 6 device pixels of its box's background
// more at 2, 3 and 4.
struct Mend {
    const char* state;
    Rect area;      // logical pixels
    int pixels[3];  // the device pixels that differ at 2, 3, 4
};
constexpr Rect RightArrow{TitleScene::SelectorPosition.x + 128, TitleScene::SelectorPosition.y + 8,
                          TitleScene::SelectorPosition.x + 143,
                          TitleScene::SelectorPosition.y + 23};
const Mend Mends[] = {
    {"title_raising", RightArrow, {1, 3, 6}},
    {"title_raised", RightArrow, {1, 3, 6}},
};

// Every state at scale n against the picture recorded at n, each state's
// picture made from the one before it as the files hold them: alike but for
// the mends, where only the arrow's black is gone.
class PixelScaledReferences : public ::testing::TestWithParam<int> {};

TEST_P(PixelScaledReferences, EveryVisiblePixelIsTheRecordedOneButForTheMends) {
    const int n = GetParam();
    const std::optional<test::Picture> first = Recorded(test::ReferenceStates[0].name);
    ASSERT_TRUE(first && first->width == Surface::Width);
    test::Picture recorded{Surface::Width * n, Surface::VisibleHeight * n, {}};
    for (int y = 0; y < recorded.height; ++y)
        for (int x = 0; x < recorded.width; ++x) recorded.pixels.push_back(first->At(x / n, y / n));
    for (const test::ReferenceState& state : test::ReferenceStates) {
        const std::string file =
            Folder() + "/scaled/" + state.name + "_at_" + std::to_string(n) + ".runs";
        ASSERT_TRUE(test::ApplyScaledRuns(file, recorded)) << file;
        const Mend* mend = nullptr;
        for (const Mend& m : Mends)
            if (std::string(m.state) == state.name) mend = &m;
        test::TempDir dir("kopa-pixel-scaled");
        PixelSurface surface(QuarterStep::Whole * n);
        test::ReferenceGame game(surface, dir.path, state.cleared, state.best);
        state.play(game);
        int differing = 0;
        int unmended = 0;
        std::ostringstream listed;
        for (int y = 0; y < recorded.height; ++y)
            for (int x = 0; x < recorded.width; ++x) {
                const std::uint32_t got =
                    surface.Pixels()[static_cast<std::size_t>(y) * surface.PixelWidth() + x];
                const std::uint32_t want =
                    recorded.pixels[static_cast<std::size_t>(y) * recorded.width + x];
                if (got == want) continue;
                ++differing;
                const bool mended = mend != nullptr && want == 0xFF000000u &&
                                    x >= mend->area.left * n && x < mend->area.right * n &&
                                    y >= mend->area.top * n && y < mend->area.bottom * n;
                if (!mended && unmended++ < 8)
                    listed << " (" << x << ", " << y << ") is " << std::hex << got << " for "
                           << want << std::dec << ";";
            }
        EXPECT_EQ(unmended, 0) << state.name << " at scale " << n << ":" << listed.str();
        EXPECT_EQ(differing, mend != nullptr ? mend->pixels[n - 2] : 0)
            << state.name << " at scale " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PixelScaledReferences, ::testing::Values(2, 3, 4));

}  // namespace
}  // namespace kopa
