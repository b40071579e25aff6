// A step's glyph file, as the web page fetches it, holds exactly the images
// the desktop's table has built in at that step; a file that is not one is
// refused whole.
#include "pixels/glyph_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kopa {
namespace {

std::vector<std::uint8_t> StepFile(int quarters) {
    std::ifstream in(
        std::string(KOPA_GLYPH_STEPS_DIR "/glyphs-") + std::to_string(quarters) + ".bin",
        std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether both hold the same images of every glyph of both faces.
bool SameImages(const glyphs::StepImages& a, const glyphs::StepImages& b) {
    for (int face = 0; face < 2; ++face)
        for (int i = 0; i < glyphs::Faces[face].count; ++i) {
            const glyphs::Bitmap& x = a.bitmaps[face][i];
            const glyphs::Bitmap& y = b.bitmaps[face][i];
            if (x.left != y.left || x.top != y.top || x.width != y.width || x.height != y.height)
                return false;
            // The runs of one image end where the next one's start; the
            // last runs at the end of the face's.
            const std::uint32_t end = i + 1 < glyphs::Faces[face].count
                                          ? a.bitmaps[face][i + 1].runs
                                          : x.runs + 1 + 2 * a.runs[face][x.runs];
            for (std::uint32_t k = 0; x.runs + k < end; ++k)
                if (a.runs[face][x.runs + k] != b.runs[face][y.runs + k]) return false;
        }
    return true;
}

TEST(GlyphSteps, EachStepsFileHoldsTheImagesBuiltInAtThatStep) {
    for (int q = glyphs::FirstStep; q < glyphs::FirstStep + glyphs::StepCount; ++q) {
        const glyphs::StepImages* builtIn = glyphs::BuiltInSteps[q - glyphs::FirstStep];
        ASSERT_NE(builtIn, nullptr) << "the desktop's table holds every step";
        const std::vector<std::uint8_t> file = StepFile(q);
        ASSERT_FALSE(file.empty()) << q;
        ASSERT_TRUE(GlyphSteps::Load(q, file)) << q;
        const glyphs::StepImages* loaded = GlyphSteps::At(q);
        ASSERT_NE(loaded, builtIn) << "the file's own images are drawn from";
        EXPECT_TRUE(SameImages(*loaded, *builtIn)) << q;
        EXPECT_TRUE(SameImages(*builtIn, *loaded)) << q;
    }
}

TEST(GlyphSteps, AFileThatIsNotTheStepsIsRefusedWhole) {
    const std::vector<std::uint8_t> six = StepFile(6);
    ASSERT_GT(six.size(), 100u);
    GlyphSteps::Load(6, six);
    const glyphs::StepImages* before = GlyphSteps::At(6);
    const auto changed = [&six](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = six;
        bytes[at] = value;
        return bytes;
    };
    const struct {
        const char* what;
        int quarters;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", 6, {}},
        {"another step's", 5, six},
        {"a step that does not exist", 17, six},
        {"another format", 6, changed(0, 'X')},
        {"another version", 6, changed(4, 2)},
        {"cut short", 6, std::vector<std::uint8_t>(six.begin(), six.end() - 1)},
        {"with bytes beyond its end", 6,
         [&six] {
             std::vector<std::uint8_t> longer = six;
             longer.push_back(0);
             return longer;
         }()},
        {"another number of glyphs", 6, changed(6, static_cast<std::uint8_t>(six[6] + 1))},
        // The first glyph's runs start past the face's runs.
        {"runs out of place", 6, changed(6 + 8 + 8 + 3, 0x7F)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(GlyphSteps::Load(c.quarters, c.bytes)) << c.what;
        EXPECT_EQ(GlyphSteps::At(6), before) << c.what << ": the step keeps its images";
    }
}

}  // namespace
}  // namespace kopa
