// Frame costs on the real Qt surface. A frame is what the program does at
// each tick: the tick, the render of what changed and the paint's copy of
// exactly the area drawn on. Its floor is copying those same areas out of
// the surface with nothing else. Prints each scenario's ratio to its floor
// after the Google Benchmark table.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_file.h"
#include "board/board.h"
#include "game/game_controller.h"
#include "progress/progress_codec.h"
#include "qpainter/qpainter_surface.h"
#include "ratio_reporter.h"
#include "scene/command_code.h"
#include "seeded_random.h"
#include "state_check.h"
#include "support/test_access.h"

namespace {

using namespace kopa;

using bench::InState;
using bench::SeededRandom;

// The window's backing store: what a paint draws into.
QImage WindowImage() {
    return QImage(Surface::Width, Surface::VisibleHeight, QImage::Format_RGB32);
}

// The program's own path for one tick, as the view runs it: the tick, the
// render of what changed, and the paint of exactly the area that was drawn
// on, copied out of the surface. A tick that drew nothing paints nothing.
QRect TickFrame(GameController& controller, QPainterSurface& surface, QImage& window) {
    controller.Tick();
    controller.Render(surface);
    const QRect dirty = surface.TakeVisibleDirty();
    if (!dirty.isEmpty()) {
        QPainter painter(&window);
        surface.CopyVisibleTo(painter, dirty);
    }
    return dirty;
}

// The areas a scenario's frames painted, in order, for its floor to copy
// again with nothing else.
struct Painted {
    static constexpr std::size_t Limit = 1 << 16;
    std::vector<QRect> areas;
    void Add(const QRect& area) {
        if (areas.size() < Limit) areas.push_back(area);
    }
};

std::map<std::string, Painted>& PaintedBy() {
    static std::map<std::string, Painted> painted;
    return painted;
}

struct PlayRig {
    SeededRandom random{7};
    GameController controller{random, bench::BenchFile("play-brb.dat")};
    QPainterSurface surface;
    QImage window = WindowImage();

    void Frame() { TickFrame(controller, surface, window); }
    // A fresh game on level 0, drawn whole, before its first choice: the
    // turn clock runs and the piece stands. False if the play screen never
    // came.
    bool FreshGame() {
        if (controller.Mode() != ControllerMode::Playing) {
            controller.KeyCommand(CommandCode::Enter);
            for (int i = 0; i < 100 && controller.Mode() != ControllerMode::Playing; ++i) Frame();
        }
        if (controller.Mode() != ControllerMode::Playing) return false;
        TestAccess::GameOf(controller).StartGame();
        TestAccess::GameOf(controller).Invalidate();
        Frame();
        return !controller.Game().Track().Moving();
    }
    // A fresh game with the piece just set off on a move of one, the
    // slowest glide, so that many frames fall inside it. False if the piece
    // does not move.
    bool StartMoving() {
        if (!FreshGame()) return false;
        controller.KeyCommand(CommandCode::Number1);
        Frame();
        return controller.Game().Track().Moving();
    }
};

void BM_PlayMidMove(benchmark::State& state) {
    PlayRig rig;
    Painted& painted = PaintedBy()["BM_PlayMidMove"];
    if (!InState(state, rig.StartMoving(), "the piece did not set off")) return;
    int drawn = 0;
    for (auto _ : state) {
        if (!rig.controller.Game().Track().Moving()) {
            state.PauseTiming();
            const bool moving = rig.StartMoving();
            state.ResumeTiming();
            if (!InState(state, moving, "the piece did not set off again")) return;
        }
        const QRect area = TickFrame(rig.controller, rig.surface, rig.window);
        drawn += area.isEmpty() ? 0 : 1;
        painted.Add(area);
    }
    // Every tick of a glide moves the piece: each frame drew something.
    InState(state, drawn == static_cast<int>(state.iterations()), "a tick mid-move drew nothing");
}
BENCHMARK(BM_PlayMidMove);

void BM_PlayBetweenMoves(benchmark::State& state) {
    PlayRig rig;
    Painted& painted = PaintedBy()["BM_PlayBetweenMoves"];
    if (!InState(state, rig.FreshGame(), "no fresh game on the play screen")) return;
    int drawn = 0;
    for (auto _ : state) {
        const QRect area = TickFrame(rig.controller, rig.surface, rig.window);
        drawn += area.isEmpty() ? 0 : 1;
        painted.Add(area);
    }
    // Before the first choice the piece stands and the turn clock's gauge
    // gives up a strip a tick.
    InState(
        state,
        rig.controller.Mode() == ControllerMode::Playing && !rig.controller.Game().Track().Moving(),
        "the game left the wait for the first choice");
    InState(state, drawn > 0, "the turn clock never drew: no tick counted");
}
BENCHMARK(BM_PlayBetweenMoves);

// At rest the clock stands and no tick runs: what is left is the paint an
// uncovered window asks for, the whole view copied out of the surface with
// nothing rendered.
void RestFrames(benchmark::State& state, GameController& controller, const char* name,
                ControllerMode mode) {
    if (!InState(state, controller.Mode() == mode && controller.AtRest(),
                 "not at rest on its screen"))
        return;
    QPainterSurface surface;
    QImage window = WindowImage();
    controller.Render(surface);
    (void)surface.TakeVisibleDirty();
    Painted& painted = PaintedBy()[name];
    const QRect exposed = window.rect();
    for (auto _ : state) {
        controller.Render(surface);
        QPainter painter(&window);
        surface.CopyVisibleTo(painter, exposed | surface.TakeVisibleDirty());
        painted.Add(exposed);
    }
}

void BM_TitleAtRest(benchmark::State& state) {
    SeededRandom random(3);
    GameController controller(random, bench::BenchFile("title-brb.dat"));
    RestFrames(state, controller, "BM_TitleAtRest", ControllerMode::Title);
}
BENCHMARK(BM_TitleAtRest);

void BM_RecordsAtRest(benchmark::State& state) {
    SeededRandom random(5);
    GameController controller(random, bench::BenchFile("records-brb.dat"));
    controller.Dispatch(CommandCode::Records);
    for (int i = 0; i < 100 && controller.Mode() != ControllerMode::Records; ++i) controller.Tick();
    RestFrames(state, controller, "BM_RecordsAtRest", ControllerMode::Records);
}
BENCHMARK(BM_RecordsAtRest);

// The floor of a scenario: the same areas copied out of a surface in the
// same order, with nothing else.
void BM_Floor(benchmark::State& state, const std::string& of) {
    const std::vector<QRect>& areas = PaintedBy()[of].areas;
    QPainterSurface surface;
    QImage window = WindowImage();
    std::size_t next = 0;
    for (auto _ : state) {
        const QRect& area = areas[next];
        if (!area.isEmpty()) {
            QPainter painter(&window);
            painter.drawImage(area, surface.Image(), area);
        }
        if (++next == areas.size()) next = 0;
    }
}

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

using bench::RatioReporter;

const char* const Scenarios[][2] = {
    {"BM_TitleAtRest", "title at rest (an uncovered window)"},
    {"BM_RecordsAtRest", "records at rest (an uncovered window)"},
    {"BM_PlayMidMove", "play, mid-move"},
    {"BM_PlayBetweenMoves", "play, between moves"},
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each floor copies what its scenario's frames painted, so the floors
    // run after them.
    bool floors = false;
    for (const auto& scenario : Scenarios) {
        const std::string name = scenario[0];
        if (PaintedBy()[name].areas.empty()) continue;
        benchmark::RegisterBenchmark(("BM_Floor/" + name).c_str(),
                                     [name](benchmark::State& state) { BM_Floor(state, name); });
        floors = true;
    }
    if (floors) benchmark::RunSpecifiedBenchmarks(&reporter, "^BM_Floor/");
    std::printf("\nframe / floor (the same pixels copied alone):\n");
    for (const auto& [name, label] : Scenarios) {
        auto frame = reporter.perIteration.find(name);
        auto floor = reporter.perIteration.find(std::string("BM_Floor/") + name);
        if (frame == reporter.perIteration.end() || floor == reporter.perIteration.end() ||
            floor->second <= 0)
            continue;
        std::printf("  %-38s %6.2f   (%.2f us against %.2f us)\n", label,
                    frame->second / floor->second, frame->second / 1000.0, floor->second / 1000.0);
    }
    benchmark::Shutdown();
    return bench::RunStatus();
}
