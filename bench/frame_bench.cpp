// Frame costs on the real Qt surface, held against the floor: the two block
// copies every frame must make (the board's viewport within the surface and
// the visible picture out to a widget-sized image). Prints the ratios the
// game is held to after the Google Benchmark table.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>
#include <string>

#include "board/board.h"
#include "game/game_controller.h"
#include "progress/progress_codec.h"
#include "scene/command_code.h"
#include "seeded_random.h"
#include "shell/qt_surface.h"

namespace {

using namespace kopa;

using bench::SeededRandom;

// What the window does with the picture at every paint.
class Window {
  public:
    Window() : image(550, 550, QImage::Format_RGB32) {}
    void CopyOut(const QtSurface& surface) {
        QPainter painter(&image);
        painter.drawImage(0, 0, surface.Image(), 0, 0, 550, 550);
    }
    QImage image;
};

struct Rig {
    SeededRandom random{7};
    std::string progress = "/tmp/kopa-bench-brb.dat";
    GameController controller{random, progress};
    QtSurface surface;
    Window window;

    void Frame() {
        controller.Tick();
        controller.Render(surface);
        window.CopyOut(surface);
    }
    // A fresh game on level 0 with the piece just set off on a move of one,
    // the slowest glide, so that many frames fall inside it.
    void StartMoving() {
        auto& game = controller.gameScene;
        if (controller.mode != ControllerMode::Playing) {
            controller.KeyCommand(CommandCode::Enter);
            while (controller.mode != ControllerMode::Playing) Frame();
        }
        game.StartGame();
        game.Invalidate();
        controller.KeyCommand(CommandCode::Number1);
        Frame();
    }
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

void PlayFrame(benchmark::State& state, bool full) {
    Rig& rig = TheRig();
    rig.StartMoving();
    for (auto _ : state) {
        if (!rig.controller.gameScene.Track().Moving()) {
            state.PauseTiming();
            rig.StartMoving();
            state.ResumeTiming();
        }
        if (full) rig.controller.gameScene.Invalidate();
        rig.Frame();
    }
}

void BM_Floor(benchmark::State& state) {
    Rig& rig = TheRig();
    for (auto _ : state) {
        rig.surface.BlockCopy(0, 600 + 80, 400, 300, 70, 170);
        rig.window.CopyOut(rig.surface);
    }
}
BENCHMARK(BM_Floor);

void BM_PlayFrame(benchmark::State& state) {
    PlayFrame(state, false);
}
BENCHMARK(BM_PlayFrame);

void BM_PlayFullRedraw(benchmark::State& state) {
    PlayFrame(state, true);
}
BENCHMARK(BM_PlayFullRedraw);

void BM_TitleFrame(benchmark::State& state) {
    SeededRandom random(3);
    GameController controller(random, "/tmp/kopa-bench-title-brb.dat");
    QtSurface surface;
    Window window;
    controller.Render(surface);
    for (auto _ : state) {
        controller.Tick();
        controller.Render(surface);
        window.CopyOut(surface);
    }
}
BENCHMARK(BM_TitleFrame);

void BM_RecordsFrame(benchmark::State& state) {
    SeededRandom random(5);
    GameController controller(random, "/tmp/kopa-bench-records-brb.dat");
    QtSurface surface;
    Window window;
    controller.Dispatch(CommandCode::Records);
    while (controller.mode != ControllerMode::Records) controller.Tick();
    controller.Render(surface);
    for (auto _ : state) {
        controller.Tick();
        controller.Render(surface);
        window.CopyOut(surface);
    }
}
BENCHMARK(BM_RecordsFrame);

void BM_Generate(benchmark::State& state) {
    SeededRandom random(11);
    Board board(random);
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        board.Generate(level);
        benchmark::DoNotOptimize(board.Total());
    }
}
BENCHMARK(BM_Generate)->DenseRange(0, 4);

void BM_ProgressEncode(benchmark::State& state) {
    SeededRandom random(13);
    ProgressCodec::Values values;
    values.record.clearedLevels = 3;
    values.best[0] = 57;
    for (auto _ : state) benchmark::DoNotOptimize(ProgressCodec::Encode(values, random));
}
BENCHMARK(BM_ProgressEncode);

void BM_ProgressDecode(benchmark::State& state) {
    SeededRandom random(17);
    ProgressCodec::Values values;
    values.record.clearedLevels = 5;
    const auto bytes = ProgressCodec::Encode(values, random);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProgressCodec::Decode(bytes.data(), bytes.size()));
}
BENCHMARK(BM_ProgressDecode);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

void PrintRatio(const RatioReporter& r, const char* label, const char* a, const char* b,
                const char* target) {
    auto ia = r.perIteration.find(a);
    auto ib = r.perIteration.find(b);
    if (ia == r.perIteration.end() || ib == r.perIteration.end() || ib->second <= 0) return;
    std::printf("%-34s %6.2f   (target %s)\n", label, ia->second / ib->second, target);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "play frame / floor", "BM_PlayFrame", "BM_Floor", "<= 2");
    PrintRatio(reporter, "full redraw / play frame", "BM_PlayFullRedraw", "BM_PlayFrame", ">= 10");
    // What the retained drawing saves, with the floor's copies taken out of both.
    {
        auto& t = reporter.perIteration;
        if (t.count("BM_PlayFrame") && t.count("BM_PlayFullRedraw") && t.count("BM_Floor")) {
            const double drawn = t["BM_PlayFrame"] - t["BM_Floor"];
            if (drawn > 0)
                std::printf("%-34s %6.2f\n", "full / play, beyond the floor",
                            (t["BM_PlayFullRedraw"] - t["BM_Floor"]) / drawn);
        }
    }
    PrintRatio(reporter, "title frame / floor", "BM_TitleFrame", "BM_Floor", "<= 1.2");
    PrintRatio(reporter, "records frame / floor", "BM_RecordsFrame", "BM_Floor", "<= 1.2");
    benchmark::Shutdown();
    return 0;
}
