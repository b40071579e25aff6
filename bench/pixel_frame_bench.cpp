// A play tick drawn through the pixel surface beside the same tick through the
// Qt surface, at scale 1 and 2: each tick renders what changed (the piece
// gliding, the turn clock), and a full redraw renders the whole play screen.
// Prints the pixel surface's cost as a ratio to the Qt surface's.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <map>
#include <string>

#include "game/game_controller.h"
#include "ratio_reporter.h"
#include "scene/command_code.h"
#include "seeded_random.h"
#include "shell/qt_surface.h"
#include "support/test_access.h"
#include "pixels/pixel_surface.h"

namespace {

using namespace kopa;

using bench::SeededRandom;

// A game on level 0 with the piece kept moving, drawn on one surface.
template <class SurfaceType>
void PlayTicks(benchmark::State& state, bool full) {
    SeededRandom random(7);
    GameController controller(random, "/tmp/kopa-pixel-bench-brb.dat");
    SurfaceType surface(static_cast<int>(state.range(0)));
    auto tick = [&]() {
        controller.Tick();
        controller.Render(surface);
        benchmark::DoNotOptimize(surface.TakeVisibleDirty());
    };
    auto startMoving = [&]() {
        if (controller.Mode() != ControllerMode::Playing) {
            controller.KeyCommand(CommandCode::Enter);
            while (controller.Mode() != ControllerMode::Playing) tick();
        }
        TestAccess::GameOf(controller).StartGame();
        TestAccess::GameOf(controller).Invalidate();
        controller.KeyCommand(CommandCode::Number1);
        tick();
    };
    controller.Render(surface);
    startMoving();
    for (auto _ : state) {
        if (!controller.Game().Track().Moving()) {
            state.PauseTiming();
            startMoving();
            state.ResumeTiming();
        }
        if (full) TestAccess::GameOf(controller).Invalidate();
        tick();
    }
}

void BM_QtPlayTick(benchmark::State& state) {
    PlayTicks<QtSurface>(state, false);
}
void BM_PixelPlayTick(benchmark::State& state) {
    PlayTicks<PixelSurface>(state, false);
}
void BM_QtPlayFullRedraw(benchmark::State& state) {
    PlayTicks<QtSurface>(state, true);
}
void BM_PixelPlayFullRedraw(benchmark::State& state) {
    PlayTicks<PixelSurface>(state, true);
}
BENCHMARK(BM_QtPlayTick)->Arg(1)->Arg(2);
BENCHMARK(BM_PixelPlayTick)->Arg(1)->Arg(2);
BENCHMARK(BM_QtPlayFullRedraw)->Arg(1)->Arg(2);
BENCHMARK(BM_PixelPlayFullRedraw)->Arg(1)->Arg(2);

using bench::RatioReporter;

void PrintRatio(const RatioReporter& r, const std::string& label, const std::string& a,
                const std::string& b) {
    auto ia = r.perIteration.find(a);
    auto ib = r.perIteration.find(b);
    if (ia == r.perIteration.end() || ib == r.perIteration.end() || ib->second <= 0) return;
    std::printf("%-40s %6.2f\n", label.c_str(), ia->second / ib->second);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\npixel surface / Qt surface, time per tick:\n");
    for (const char* scale : {"1", "2"}) {
        PrintRatio(reporter, std::string("play tick at scale ") + scale,
                   std::string("BM_PixelPlayTick/") + scale, std::string("BM_QtPlayTick/") + scale);
        PrintRatio(reporter, std::string("full redraw at scale ") + scale,
                   std::string("BM_PixelPlayFullRedraw/") + scale,
                   std::string("BM_QtPlayFullRedraw/") + scale);
    }
    benchmark::Shutdown();
    return 0;
}
