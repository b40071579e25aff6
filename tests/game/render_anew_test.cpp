// The whole picture drawn anew on a fresh pixel surface of the same or
// another scale, at any moment of a game: it must be the picture a surface of
// that scale holds when the game has been drawn on it all along, and stay so
// as the game goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "game/game_controller.h"
#include "pixels/pixel_surface.h"
#include "progress/progress_file.h"
#include "scene/command_code.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

// The first differing device pixel of the visible rows of the two surfaces
// (same scale), as text; empty when they are equal. The rest is the board's
// band, which every screen showing it draws whole when it becomes current.
std::string FirstDifference(const PixelSurface& got, const PixelSurface& want) {
    const int width = want.PixelWidth();
    for (int y = 0; y < want.Device(Surface::VisibleHeight); ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (got.Pixels()[i] != want.Pixels()[i])
                return "device pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return {};
}

// When the picture is drawn anew: a moment of a scripted game, told by the
// state of the controller.
struct Moment {
    const char* name;
    std::function<bool(const GameController&)> reached;
};

struct AnewCase {
    const Moment* moment;
    int from;  // the scale drawn at until the moment, in quarters
    int to;    // the scale of the fresh surface, in quarters
};

void PrintTo(const AnewCase& c, std::ostream* out) {
    *out << c.moment->name << ", " << c.from << " quarters to " << c.to;
}

const Moment Moments[] = {
    {"the title", [](const GameController&) { return true; }},
    {"a level raised",
     [](const GameController& c) { return c.Title().Selector().SelectedLevel() > 0; }},
    {"the start pressed",
     [](const GameController& c) { return c.Mode() == ControllerMode::Switching; }},
    {"play before the first choice",
     [](const GameController& c) { return c.Mode() == ControllerMode::Playing; }},
    {"the piece moving",
     [](const GameController& c) {
         return c.Game().Track().Moving() && !c.Game().Track().Pushed();
     }},
    {"the piece pushed", [](const GameController& c) { return c.Game().Track().Pushed(); }},
    {"after the end",
     [](const GameController& c) { return c.Mode() == ControllerMode::GameEnded; }},
    {"the records", [](const GameController& c) { return c.Mode() == ControllerMode::Records; }},
};

// Two controllers fed the same draws and the same input: one draws on a
// surface of the `from` scale and, at the moment, anew on a fresh one of the
// `to` scale; the other draws on a `to` surface all along.
class RenderAnew : public ::testing::TestWithParam<AnewCase> {
  protected:
    RenderAnew()
        : dir("kopa-render-anew"),
          switched(random[0], (dir / "a.dat").string()),
          steady(random[1], (dir / "b.dat").string()),
          surface(std::make_unique<PixelSurface>(GetParam().from)),
          steadySurface(GetParam().to) {
        // Five levels cleared, so that the records button is there too.
        ProgressCodec::Values values;
        values.record.clearedLevels = 5;
        values.best[0] = 57;
        test::ScriptedRandom filler;
        for (const char* name : {"a.dat", "b.dat"})
            EXPECT_TRUE(ProgressFile::Save(values, filler, (dir / name).string()).ok());
        for (GameController* c : {&switched, &steady}) c->LoadProgress();
        Step();
    }

    // Renders both, drawing anew once the moment is reached, and from then
    // on expects the same pixels.
    void Step() {
        if (!done && GetParam().moment->reached(switched)) {
            done = true;
            surface = std::make_unique<PixelSurface>(GetParam().to);
            switched.RenderAnew(*surface);
        } else {
            switched.Render(*surface);
        }
        steady.Render(steadySurface);
        if (!done || failed) return;
        const std::string difference = FirstDifference(*surface, steadySurface);
        if (difference.empty()) return;
        failed = true;
        ADD_FAILURE() << difference << " differs " << ticks << " ticks in";
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(switched.Tick());
            ASSERT_TRUE(steady.Tick());
            ++ticks;
            Step();
        }
    }
    void Key(CommandCode code) {
        switched.KeyCommand(code);
        steady.KeyCommand(code);
    }
    void Choose(CommandCode number) {
        for (int i = 0; i < 200; ++i) {
            const GameScene& game = steady.Game();
            if (!game.Track().Moving() && game.Clock().TakesChoice()) break;
            Ticks(1);
        }
        Key(number);
    }

    test::TempDir dir;
    test::ScriptedRandom random[2];
    GameController switched;
    GameController steady;
    std::unique_ptr<PixelSurface> surface;
    PixelSurface steadySurface;
    bool done = false;
    bool failed = false;
    int ticks = 0;
};

TEST_P(RenderAnew, DrawsThePictureOfTheNewScaleAndGoesOnFromIt) {
    // Down to the first level, whose track is known.
    Key(CommandCode::ScrollUp);
    Ticks(3);
    for (int i = 0; i < 5; ++i) {
        Key(CommandCode::ScrollDown);
        Ticks(3);
    }
    ASSERT_EQ(steady.Title().Selector().SelectedLevel(), 0);
    Key(CommandCode::Enter);
    Ticks(12);
    ASSERT_EQ(steady.Mode(), ControllerMode::Playing);
    Ticks(3);
    // With every draw 0 the first level's track is fixed: 5 moves onto a
    // square that pushes on, 4 then stops on a knock-out square.
    Choose(CommandCode::Number5);
    Ticks(40);
    Choose(CommandCode::Number4);
    for (int i = 0; i < 200 && steady.Mode() == ControllerMode::Playing; ++i) Ticks(1);
    ASSERT_EQ(steady.Mode(), ControllerMode::GameEnded);
    Ticks(70);
    ASSERT_EQ(steady.Mode(), ControllerMode::Title);
    switched.Dispatch(CommandCode::Records);
    steady.Dispatch(CommandCode::Records);
    Ticks(10);
    ASSERT_EQ(steady.Mode(), ControllerMode::Records);
    Ticks(2);
    EXPECT_TRUE(done) << "the moment never came";
}

std::vector<AnewCase> Cases() {
    std::vector<AnewCase> cases;
    for (const Moment& moment : Moments)
        for (const auto& [from, to] : {std::pair{4, 8}, std::pair{8, 6}, std::pair{4, 4}})
            cases.push_back({&moment, from, to});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, RenderAnew, ::testing::ValuesIn(Cases()));

}  // namespace
}  // namespace kopa
