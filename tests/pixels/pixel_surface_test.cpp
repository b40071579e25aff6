// The pixel surface over whole screens at every scale: the game's recorded
// states played at every quarter step from 1.25 to 4 hold, reduced to one
// colour a logical pixel, the picture of scale 1 but along slanted and
// curved edges and inside texts; and after every render the dirty areas
// hold every device pixel that changed.
#include "pixels/pixel_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pixels/reference_states.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

using Rect = PixelSurface::Rect;

// What last drew each pixel of the scale-1 picture, drawn by the same calls
// into a surface of its own: a fill or a horizontal or vertical line
// (Plain), the outline of a triangle or an ellipse or a slanted line
// (Edge), or a text's cell (Text). Copies carry it along as they carry the
// picture.
class DrawnBy : public Surface {
  public:
    static constexpr Colour Plain = Rgb(0, 0, 0);
    static constexpr Colour Edge = Rgb(255, 0, 0);
    static constexpr Colour Text = Rgb(0, 255, 0);
    static constexpr std::uint32_t EdgeWord = 0xFFFF0000u;
    static constexpr std::uint32_t TextWord = 0xFF00FF00u;

    void FillRect(int left, int top, int right, int bottom, Colour) override {
        mask.FillRect(left, top, right, bottom, Plain);
    }
    void Triangle(Point a, Point b, Point c, Colour, Colour) override {
        mask.Triangle(a, b, c, Plain, Edge);
    }
    void Ellipse(int left, int top, int right, int bottom, Colour, Colour) override {
        mask.Ellipse(left, top, right, bottom, Plain, Edge);
    }
    void Line(int x0, int y0, int x1, int y1, Colour) override {
        mask.Line(x0, y0, x1, y1, x0 == x1 || y0 == y1 ? Plain : Edge);
    }
    void TextOut(int x, int y, std::string_view text, Colour, Colour) override {
        mask.TextOut(x, y, text, Text, Text);
    }
    void DrawText(int left, int top, int right, int bottom, std::string_view text, TextAlign align,
                  Colour, Colour, FontId font) override {
        mask.DrawText(left, top, right, bottom, text, align, Text, Text, font);
    }
    int TextWidth(std::string_view text, FontId font) override {
        return mask.TextWidth(text, font);
    }
    void BlockCopy(int srcX, int srcY, int width, int height, int dstX, int dstY) override {
        mask.BlockCopy(srcX, srcY, width, height, dstX, dstY);
    }

    std::uint32_t At(int x, int y) const {
        return mask.Pixels()[static_cast<std::size_t>(y) * Width + x];
    }
    // Where scale n may differ from scale 1: inside a text's cell, and on or
    // beside (one of the eight neighbours) a slanted or curved edge.
    bool Excepted(int x, int y) const {
        if (At(x, y) == TextWord) return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < Width && ny < VisibleHeight &&
                    At(nx, ny) == EdgeWord)
                    return true;
            }
        return false;
    }

  private:
    PixelSurface mask;
};

// The colour most of the logical pixel's device pixels have (the first of
// them to reach the most, on a tie); `uniform` tells whether they all have
// it.
std::uint32_t Majority(const PixelSurface& surface, int x, int y, bool& uniform) {
    std::uint32_t words[16];
    int count = 0;
    for (int py = surface.Device(y); py < surface.Device(y + 1); ++py)
        for (int px = surface.Device(x); px < surface.Device(x + 1); ++px)
            words[count++] =
                surface.Pixels()[static_cast<std::size_t>(py) * surface.PixelWidth() + px];
    uniform = true;
    std::uint32_t best = words[0];
    int bestCount = 0;
    for (int i = 0; i < count; ++i) {
        uniform = uniform && words[i] == words[0];
        const int alike = static_cast<int>(std::count(words, words + count, words[i]));
        if (alike > bestCount) {
            best = words[i];
            bestCount = alike;
        }
    }
    return best;
}

// Every step above 1: the quarter steps, the whole scales among them.
std::vector<int> StepsAboveOne() {
    std::vector<int> steps;
    for (int q = QuarterStep::Least + 1; q <= QuarterStep::Most; ++q) steps.push_back(q);
    return steps;
}

class PixelSurfaceScales : public ::testing::TestWithParam<test::ReferenceState> {};

// Each state is played once at scale 1 (with what drew each pixel beside
// it) and once at every other step.
TEST_P(PixelSurfaceScales, ReducedByBlocksTheyAreScaleOneButAlongEdgesAndInTexts) {
    const test::ReferenceState& state = GetParam();
    test::TempDir dir("kopa-pixel-scales");
    std::filesystem::create_directory(dir / "small");
    std::filesystem::create_directory(dir / "drawn");
    PixelSurface small;
    DrawnBy drawnBy;
    test::ReferenceGame smallGame(small, dir / "small", state.cleared, state.best);
    test::ReferenceGame drawnGame(drawnBy, dir / "drawn", state.cleared, state.best);
    state.play(smallGame);
    state.play(drawnGame);
    int excepted = 0;
    for (int y = 0; y < Surface::VisibleHeight; ++y)
        for (int x = 0; x < Surface::Width; ++x) excepted += drawnBy.Excepted(x, y);
    // The exceptions are the few pixels they should be, not the picture.
    EXPECT_LT(excepted, Surface::Width * Surface::VisibleHeight / 4) << state.name;

    for (const int q : StepsAboveOne()) {
        const std::filesystem::path folder = dir / ("at_" + std::to_string(q));
        std::filesystem::create_directory(folder);
        PixelSurface large(q);
        test::ReferenceGame largeGame(large, folder, state.cleared, state.best);
        state.play(largeGame);
        int differing = 0;
        int mixed = 0;
        std::ostringstream first;
        for (int y = 0; y < Surface::VisibleHeight; ++y) {
            for (int x = 0; x < Surface::Width; ++x) {
                if (drawnBy.Excepted(x, y)) continue;
                bool uniform = false;
                const std::uint32_t reduced = Majority(large, x, y, uniform);
                const std::uint32_t want =
                    small.Pixels()[static_cast<std::size_t>(y) * Surface::Width + x];
                mixed += !uniform;
                if (reduced == want) continue;
                if (differing++ < 5)
                    first << " (" << x << ", " << y << ") is " << std::hex << reduced << " for "
                          << want << std::dec << ";";
            }
        }
        EXPECT_EQ(differing, 0) << state.name << " at " << q << " quarters:" << first.str();
        // Away from the excepted pixels every fill covers whole blocks.
        EXPECT_EQ(mixed, 0) << state.name << " at " << q << " quarters";
    }
}

std::string StateName(const ::testing::TestParamInfo<test::ReferenceState>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(States, PixelSurfaceScales, ::testing::ValuesIn(test::ReferenceStates),
                         StateName);

std::string ScaleCaseName(
    const ::testing::TestParamInfo<std::tuple<test::ReferenceState, int>>& info) {
    return std::string(std::get<0>(info.param).name) + "_at_" +
           std::to_string(std::get<1>(info.param));
}

// After every render of a state's play, every visible device pixel that
// changed lies in one of the dirty areas taken, at every scale.
class PixelSurfaceDirty : public ::testing::TestWithParam<std::tuple<test::ReferenceState, int>> {};

TEST_P(PixelSurfaceDirty, AreasHoldEveryChangedPixel) {
    const auto& [state, n] = GetParam();
    test::TempDir dir("kopa-pixel-dirty");
    PixelSurface surface(n);
    test::ReferenceGame game(surface, dir.path, state.cleared, state.best);
    const int rows = surface.Device(Surface::VisibleHeight);
    const std::size_t words = static_cast<std::size_t>(surface.PixelWidth()) * rows;
    std::vector<std::uint32_t> before(surface.Pixels(), surface.Pixels() + words);
    surface.TakeVisibleDirtyAreas();
    int renders = 0;
    int outside = 0;
    std::ostringstream first;
    game.rendered = [&] {
        ++renders;
        const std::vector<Rect> areas = surface.TakeVisibleDirtyAreas();
        const int width = surface.PixelWidth();
        for (int y = 0; y < rows; ++y) {
            const std::uint32_t* now = surface.Pixels() + static_cast<std::size_t>(y) * width;
            std::uint32_t* was = before.data() + static_cast<std::size_t>(y) * width;
            if (std::memcmp(now, was, static_cast<std::size_t>(width) * 4) == 0) continue;
            for (int x = 0; x < width; ++x) {
                if (now[x] == was[x]) continue;
                const bool held = std::any_of(areas.begin(), areas.end(), [&](const Rect& r) {
                    return x >= surface.Device(r.left) && x < surface.Device(r.right) &&
                           y >= surface.Device(r.top) && y < surface.Device(r.bottom);
                });
                if (!held && outside++ < 5)
                    first << " (" << x << ", " << y << ") in render " << renders << ";";
            }
            std::memcpy(was, now, static_cast<std::size_t>(width) * 4);
        }
    };
    state.play(game);
    EXPECT_GT(renders, 0);
    EXPECT_EQ(outside, 0) << state.name << " at " << n << " quarters:" << first.str();
}

// The states that render after their first picture: all but the titles
// shown as the game starts.
std::vector<test::ReferenceState> StatesWithSteps() {
    std::vector<test::ReferenceState> states;
    for (const test::ReferenceState& state : test::ReferenceStates)
        if (state.play != test::reference_states::TitleFresh) states.push_back(state);
    return states;
}

// Whole scales and the steps between them (in quarters), where a copy by a
// distance that is no multiple of four moves blocks of other sizes.
INSTANTIATE_TEST_SUITE_P(States, PixelSurfaceDirty,
                         ::testing::Combine(::testing::ValuesIn(StatesWithSteps()),
                                            ::testing::Values(4, 5, 6, 7, 8, 10, 12, 16)),
                         ScaleCaseName);

// The page's surface holds a canvas's bytes, the window's RGB32 words: the
// same picture, red and blue in each other's place, and black and the game's
// colours written as the bytes a canvas reads.
class PixelSurfaceOrders : public ::testing::TestWithParam<std::tuple<test::ReferenceState, int>> {
};

TEST_P(PixelSurfaceOrders, InCanvasOrderTheyHoldTheSamePictureAsCanvasBytes) {
    const auto& [state, n] = GetParam();
    test::TempDir dir("kopa-pixel-order");
    std::filesystem::create_directory(dir / "window");
    std::filesystem::create_directory(dir / "canvas");
    PixelSurface window(n, PixelOrder::Xrgb);
    PixelSurface canvas(n, PixelOrder::Rgba);
    EXPECT_EQ(canvas.Order(), PixelOrder::Rgba);
    test::ReferenceGame windowGame(window, dir / "window", state.cleared, state.best);
    test::ReferenceGame canvasGame(canvas, dir / "canvas", state.cleared, state.best);
    state.play(windowGame);
    state.play(canvasGame);
    const std::size_t count = static_cast<std::size_t>(window.PixelWidth()) * window.PixelHeight();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t word = window.Pixels()[i];
        // 0xFFRRGGBB as the bytes R, G, B, 255 in memory.
        const unsigned char bytes[4] = {static_cast<unsigned char>(word >> 16),
                                        static_cast<unsigned char>(word >> 8),
                                        static_cast<unsigned char>(word), 0xFF};
        if (std::memcmp(bytes, canvas.Pixels() + i, 4) != 0) ++differing;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(canvas.Word(Rgb(0x12, 0x34, 0x56)), 0xFF563412u);
    EXPECT_EQ(window.Word(Rgb(0x12, 0x34, 0x56)), 0xFF123456u);
}

// The words of both orders are made the same way at every scale.
INSTANTIATE_TEST_SUITE_P(States, PixelSurfaceOrders,
                         ::testing::Combine(::testing::ValuesIn(test::ReferenceStates),
                                            ::testing::Values(4, 6)),
                         ScaleCaseName);

TEST(PixelSurfaceLimits, EveryQuarterStepFromOneToFourIsItsOwn) {
    // Quarters asked for, quarters drawn at, and the device size:
    // floor(550 s) by 1600 s.
    const struct {
        int asked;
        int quarters;
        int width;
        int height;
    } cases[] = {
        {-3, 4, 550, 1600},   {0, 4, 550, 1600},    {4, 4, 550, 1600},    {5, 5, 687, 2000},
        {6, 6, 825, 2400},    {7, 7, 962, 2800},    {8, 8, 1100, 3200},   {10, 10, 1375, 4000},
        {11, 11, 1512, 4400}, {16, 16, 2200, 6400}, {17, 16, 2200, 6400}, {400, 16, 2200, 6400},
    };
    for (const auto& c : cases) {
        const PixelSurface surface(c.asked);
        EXPECT_EQ(surface.Quarters(), c.quarters) << c.asked;
        EXPECT_EQ(surface.PixelWidth(), c.width) << c.asked;
        EXPECT_EQ(surface.PixelHeight(), c.height) << c.asked;
    }
}

// Coordinates far off the surface: a fill takes any and keeps what lies on
// the surface; a shape within the reach draws its part on the surface; one
// with a coordinate beyond the reach draws nothing and marks nothing.
TEST(PixelSurfaceLimits, ShapesFarOffTheSurfaceKeepTheirPartOnItOrAreLeftOut) {
    constexpr Colour Red = Rgb(255, 0, 0);
    constexpr Colour White = Rgb(255, 255, 255);
    constexpr std::uint32_t RedWord = 0xFFFF0000u;
    constexpr std::uint32_t WhiteWord = 0xFFFFFFFFu;
    constexpr std::uint32_t Black = 0xFF000000u;
    const int reach = PixelSurface::Reach;
    const int beyond = PixelSurface::Reach + 1;
    struct Probe {
        Point at;  // logical
        std::uint32_t word;
    };
    const struct {
        const char* what;
        std::function<void(PixelSurface&)> draw;
        std::vector<Probe> probes;
        Rect dirty;
    } cases[] = {
        {"a fill 1.2 billion wide",
         [](PixelSurface& s) { s.FillRect(-600000000, 10, 600000000, 20, Red); },
         {{{0, 10}, RedWord}, {{549, 19}, RedWord}, {{300, 20}, Black}},
         {0, 10, 550, 20}},
        {"a fill of every coordinate",
         [](PixelSurface& s) { s.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, Red); },
         {{{0, 0}, RedWord}, {{549, 1599}, RedWord}},
         {0, 0, 550, 550}},
        {"a triangle two million wide",
         [reach](PixelSurface& s) {
             s.Triangle({-reach, 0}, {reach, 0}, {0, 100}, White, Red);
         },
         {{{275, 0}, RedWord}, {{275, 50}, WhiteWord}, {{2, 95}, WhiteWord}, {{275, 101}, Black}},
         {0, 0, 550, 101}},
        {"a triangle with a corner beyond the reach",
         [beyond](PixelSurface& s) {
             s.Triangle({-beyond, 0}, {500, 0}, {0, 100}, White, Red);
         },
         {{{275, 0}, Black}, {{100, 50}, Black}},
         {}},
        {"an ellipse around the whole surface",
         [reach](PixelSurface& s) { s.Ellipse(-reach, -reach, reach, reach, White, Red); },
         {{{0, 0}, WhiteWord}, {{549, 549}, WhiteWord}},
         {0, 0, 550, 550}},
        {"an ellipse beyond the reach",
         [beyond](PixelSurface& s) { s.Ellipse(0, 0, beyond, 10, White, Red); },
         {{{5, 5}, Black}},
         {}},
        {"a line from far left to far right",
         [reach](PixelSurface& s) { s.Line(-reach, 30, reach, 30, Red); },
         {{{0, 30}, RedWord}, {{549, 30}, RedWord}, {{10, 31}, Black}},
         {0, 30, 550, 31}},
        {"a line wholly below the surface",
         [](PixelSurface& s) { s.Line(0, 5000, 500, 5000, Red); },
         {},
         {}},
        {"a text beyond the reach",
         [](PixelSurface& s) { s.TextOut(INT_MAX - 5, 10, "START", Red, White); },
         {{{0, 10}, Black}},
         {}},
        {"a copy from beyond the reach",
         [](PixelSurface& s) { s.BlockCopy(INT_MIN, 0, 100, 100, 0, 0); },
         {},
         {}},
    };
    for (const int q : {4, 6, 16}) {
        for (const auto& c : cases) {
            PixelSurface surface(q);
            surface.TakeVisibleDirty();
            c.draw(surface);
            for (const Probe& p : c.probes)
                EXPECT_EQ(surface.Pixels()[static_cast<std::size_t>(surface.Device(p.at.y)) *
                                               surface.PixelWidth() +
                                           surface.Device(p.at.x)],
                          p.word)
                    << c.what << " at " << q << " quarters, (" << p.at.x << ", " << p.at.y << ")";
            EXPECT_EQ(surface.TakeVisibleDirty(), c.dirty) << c.what << " at " << q << " quarters";
        }
    }
}

TEST(PixelSurfaceLimits, ACharacterTheGameNeverDrawsIsLeftOut) {
    PixelSurface pixels;
    // "亜", then a lead byte cut off at the end.
    EXPECT_EQ(pixels.TextWidth("\x88\x9F"), 0);
    EXPECT_EQ(pixels.TextWidth("1\x88"), pixels.TextWidth("1"));
    EXPECT_GT(pixels.TextWidth("1"), 0);
}

}  // namespace
}  // namespace kopa
