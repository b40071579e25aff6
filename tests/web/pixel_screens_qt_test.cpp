// Whole screens of the real game through both surfaces: the title, a game
// played by keys with every tick drawn, and the records screen, compared
// pixel for pixel after every render.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "progress/progress_file.h"
#include "scene/command_code.h"
#include "shell/qt_surface.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "pixels/pixel_surface.h"

namespace kopa {
namespace {

// The number of device pixels of the whole surface that differ.
int Differing(const QtSurface& qt, const PixelSurface& pixels) {
    const QImage& image = qt.Image();
    int count = 0;
    for (int y = 0; y < pixels.PixelHeight(); ++y) {
        const auto* want = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        const std::uint32_t* got =
            pixels.Pixels() + static_cast<std::size_t>(y) * pixels.PixelWidth();
        for (int x = 0; x < pixels.PixelWidth(); ++x) count += (want[x] | 0xFF000000u) != got[x];
    }
    return count;
}

// Two controllers fed the same draws and the same input, one drawing on each
// surface.
class PixelScreens : public ::testing::TestWithParam<int> {
  protected:
    PixelScreens()
        : dir("kopa-pixel-screens"),
          qtController(qtRandom, (dir / "qt.dat").string()),
          pixelController(pixelRandom, (dir / "pixels.dat").string()),
          qt(GetParam()),
          pixels(GetParam()) {}

    void Load() {
        qtController.LoadProgress();
        pixelController.LoadProgress();
    }
    // Renders both and expects the same pixels.
    // Also expects the pixel surface's dirty area to hold every visible
    // pixel that changed in the render, as the page repaints only that.
    void Same(const std::string& when) {
        const std::vector<std::uint32_t> before(
            pixels.Pixels(), pixels.Pixels() + static_cast<std::size_t>(pixels.PixelWidth()) *
                                                   Surface::VisibleHeight * pixels.Scale());
        qtController.Render(qt);
        pixelController.Render(pixels);
        const PixelSurface::Rect dirty = pixels.TakeVisibleDirty();
        if (mismatch) return;  // the first difference is the one to see
        const int n = pixels.Scale();
        for (int y = 0; y < Surface::VisibleHeight * n && !mismatch; ++y) {
            for (int x = 0; x < pixels.PixelWidth(); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * pixels.PixelWidth() + x;
                const bool inside = x >= dirty.left * n && x < dirty.right * n &&
                                    y >= dirty.top * n && y < dirty.bottom * n;
                if (before[i] == pixels.Pixels()[i] || inside) continue;
                mismatch = true;
                ADD_FAILURE() << "device pixel (" << x << ", " << y
                              << ") changed outside the dirty area: " << when << " at scale "
                              << GetParam();
                break;
            }
        }
        const int differing = Differing(qt, pixels);
        if (differing == 0 || mismatch) return;
        mismatch = true;
        ADD_FAILURE() << differing << " pixels differ: " << when << " at scale " << GetParam();
    }
    void Tick(const std::string& when) {
        ASSERT_TRUE(qtController.Tick());
        ASSERT_TRUE(pixelController.Tick());
        Same(when);
    }
    void Key(CommandCode code) {
        qtController.KeyCommand(code);
        pixelController.KeyCommand(code);
    }

    test::TempDir dir;
    test::ScriptedRandom qtRandom;
    test::ScriptedRandom pixelRandom;
    GameController qtController;
    GameController pixelController;
    QtSurface qt;
    PixelSurface pixels;
    bool mismatch = false;
};

TEST_P(PixelScreens, TitleAndAGameByKeysMatchTickForTick) {
    Load();
    Same("the title");
    Key(CommandCode::ScrollUp);
    for (int i = 0; i < 4; ++i) Tick("the level selector moving");
    Key(CommandCode::ScrollDown);
    for (int i = 0; i < 4; ++i) Tick("the level selector back");
    Key(CommandCode::Enter);
    for (int i = 0; i < 12; ++i) Tick("starting, tick " + std::to_string(i));
    ASSERT_EQ(pixelController.Mode(), ControllerMode::Playing);
    // With every draw 0 the first level's track is fixed: 5 moves onto a
    // square that pushes on, 4 then stops on a knock-out square.
    for (const int number : {5, 4}) {
        for (int i = 0; i < 200; ++i) {
            const GameScene& game = pixelController.Game();
            if (!game.Track().Moving() && (game.Clock().State() == ClockState::Opening ||
                                           game.Clock().State() == ClockState::Due))
                break;
            Tick("waiting to choose " + std::to_string(number) + ", tick " + std::to_string(i));
        }
        Key(NumberCode(number));
        for (int i = 0; i < 30; ++i)
            Tick("moving by " + std::to_string(number) + ", tick " + std::to_string(i));
    }
    for (int i = 0; i < 100 && pixelController.Mode() == ControllerMode::Playing; ++i)
        Tick("to the end, tick " + std::to_string(i));
    EXPECT_NE(pixelController.Mode(), ControllerMode::Playing);
    for (int i = 0; i < 60; ++i) Tick("after the end, tick " + std::to_string(i));
}

TEST_P(PixelScreens, TheLastLevelOnAScriptedTrackMatchesTickForTick) {
    // Four levels cleared, so that the selector goes up to the fifth, whose
    // track is drawn from a scripted list of draws: rests, pushes on and
    // back among its squares.
    ProgressCodec::Values values;
    values.record.clearedLevels = 4;
    test::ScriptedRandom filler;
    for (const char* name : {"qt.dat", "pixels.dat"})
        ASSERT_TRUE(ProgressFile::Save(values, filler, (dir / name).string()).ok());
    for (test::ScriptedRandom* random : {&qtRandom, &pixelRandom}) {
        random->Script({31000, 4711,  12,  29999, 8191,  16384, 77,   23456, 5,     30303,
                        1234,  20000, 999, 15151, 27182, 31415, 2718, 14142, 17320, 22360});
        random->fallback = 9876;
    }
    Load();
    Same("the title with four levels cleared");
    for (int i = 0; i < 4; ++i) {
        Key(CommandCode::ScrollUp);
        for (int j = 0; j < 6; ++j) Tick("raising the level, tick " + std::to_string(j));
    }
    Key(CommandCode::Enter);
    for (int i = 0; i < 12; ++i) Tick("starting, tick " + std::to_string(i));
    ASSERT_EQ(pixelController.Mode(), ControllerMode::Playing);
    ASSERT_EQ(pixelController.Game().Level(), 4);
    std::set<SquareKind> kinds;
    for (const Square& square : pixelController.Game().Track().Squares())
        kinds.insert(square.Kind());
    for (const SquareKind kind : {SquareKind::Advance, SquareKind::Back, SquareKind::Rest})
        EXPECT_TRUE(kinds.count(kind)) << "no square of kind " << static_cast<int>(kind);
    const int numbers[] = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
    for (const int number : numbers) {
        for (int i = 0; i < 200 && pixelController.Mode() == ControllerMode::Playing; ++i) {
            const GameScene& game = pixelController.Game();
            if (!game.Track().Moving() && (game.Clock().State() == ClockState::Opening ||
                                           game.Clock().State() == ClockState::Due))
                break;
            Tick("waiting to choose " + std::to_string(number) + ", tick " + std::to_string(i));
        }
        if (pixelController.Mode() != ControllerMode::Playing) break;
        Key(NumberCode(number));
        Tick("chose " + std::to_string(number));
    }
    for (int i = 0; i < 300 && pixelController.Mode() == ControllerMode::Playing; ++i)
        Tick("to the end, tick " + std::to_string(i));
    EXPECT_NE(pixelController.Mode(), ControllerMode::Playing);
}

TEST_P(PixelScreens, TheRecordsScreenMatches) {
    // All five levels cleared, with scores of one and two digits and none.
    ProgressCodec::Values values;
    values.record.clearedLevels = 5;
    const int best[5] = {57, 0, -1, 99, 8};
    for (int i = 0; i < 5; ++i) values.best[i] = best[i];
    test::ScriptedRandom filler;
    for (const char* name : {"qt.dat", "pixels.dat"})
        ASSERT_TRUE(ProgressFile::Save(values, filler, (dir / name).string()).ok());
    Load();
    Same("the title with the records button");
    qtController.Dispatch(CommandCode::Records);
    pixelController.Dispatch(CommandCode::Records);
    for (int i = 0; i < 6; ++i) Tick("going to the records, tick " + std::to_string(i));
    ASSERT_EQ(pixelController.Mode(), ControllerMode::Records);
}

// At scale 1: at larger scales the pixel surface's texts are the fonts' own
// at that size, where the Qt surface enlarges the glyphs of its own size.
INSTANTIATE_TEST_SUITE_P(Scales, PixelScreens, ::testing::Values(1));

}  // namespace
}  // namespace kopa
