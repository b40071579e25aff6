// A play frame of the window through the pixel surface beside the same frame
// through the Qt painter's surface the window was drawn on before, at scale
// 1 and 2, and the pixel surface alone at 1.5: each tick renders what
// changed (the piece gliding, the turn clock) and paints exactly the areas
// drawn on into a window-sized image, as the view's paint does; a full
// redraw renders and paints the whole play screen. Prints the pixel
// surface's cost as a ratio to the Qt painter's, and its cost at 1.5 as a
// ratio to its cost at 2. The pixel frames' argument is the scale in
// quarters (4, 6, 8), the Qt frames' the whole scale.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_file.h"
#include "game/game_controller.h"
#include "pixels/pixel_surface.h"
#include "qpainter/qpainter_surface.h"
#include "ratio_reporter.h"
#include "scene/command_code.h"
#include "seeded_random.h"
#include "state_check.h"
#include "support/test_access.h"

namespace {

using namespace kopa;

using bench::SeededRandom;

// The window's backing store at the surface's scale: what a paint draws into.
QImage WindowImage(int scale) {
    QImage window(Surface::Width * scale, Surface::VisibleHeight * scale, QImage::Format_RGB32);
    window.setDevicePixelRatio(scale);
    return window;
}

// The old window's paint: the painter's surface copies its dirty area out.
struct QtFrame {
    explicit QtFrame(int scale) : surface(scale), window(WindowImage(scale)) {}
    void PaintOut() {
        const QRect dirty = surface.TakeVisibleDirty();
        if (dirty.isEmpty()) return;
        QPainter painter(&window);
        surface.CopyVisibleTo(painter, dirty);
    }
    QPainterSurface surface;
    QImage window;
};

// The window's paint now: the areas drawn on, straight from an image over
// the pixel surface's own buffer, device pixel on device pixel.
struct PixelFrame {
    explicit PixelFrame(int quarters)
        : surface(quarters),
          picture(reinterpret_cast<const uchar*>(surface.Pixels()), surface.PixelWidth(),
                  surface.Device(Surface::VisibleHeight), surface.PixelWidth() * 4,
                  QImage::Format_RGB32),
          window(surface.PixelWidth(), surface.Device(Surface::VisibleHeight),
                 QImage::Format_RGB32) {}
    void PaintOut() {
        surface.TakeVisibleDirtyAreas(areas);
        if (areas.empty()) return;
        QPainter painter(&window);
        for (const Rect& a : areas) {
            const QRect device(surface.Device(a.left), surface.Device(a.top),
                               surface.Device(a.right) - surface.Device(a.left),
                               surface.Device(a.bottom) - surface.Device(a.top));
            painter.drawImage(device.topLeft(), picture, device);
        }
    }
    PixelSurface surface;
    QImage picture;
    QImage window;
    std::vector<Rect> areas;
};

// A game on level 0 with the piece kept moving, drawn through one frame kind.
template <class Frame>
void PlayTicks(benchmark::State& state, bool full) {
    SeededRandom random(7);
    GameController controller(random, bench::BenchFile("brb.dat"));
    Frame frame(static_cast<int>(state.range(0)));
    auto tick = [&]() {
        controller.Tick();
        controller.Render(frame.surface);
        frame.PaintOut();
    };
    // A fresh game with the piece set off on a move of one; false if the
    // play screen never came or the piece stands.
    auto startMoving = [&]() {
        if (controller.Mode() != ControllerMode::Playing) {
            controller.KeyCommand(CommandCode::Enter);
            for (int i = 0; i < 100 && controller.Mode() != ControllerMode::Playing; ++i) tick();
        }
        if (controller.Mode() != ControllerMode::Playing) return false;
        TestAccess::GameOf(controller).StartGame();
        TestAccess::GameOf(controller).Invalidate();
        controller.KeyCommand(CommandCode::Number1);
        tick();
        return controller.Game().Track().Moving();
    };
    controller.Render(frame.surface);
    if (!bench::InState(state, startMoving(), "the piece did not set off")) return;
    for (auto _ : state) {
        if (!controller.Game().Track().Moving()) {
            state.PauseTiming();
            const bool moving = startMoving();
            state.ResumeTiming();
            if (!bench::InState(state, moving, "the piece did not set off again")) return;
        }
        if (full) TestAccess::GameOf(controller).Invalidate();
        tick();
    }
}

void BM_QtPlayTick(benchmark::State& state) {
    PlayTicks<QtFrame>(state, false);
}
void BM_PixelPlayTick(benchmark::State& state) {
    PlayTicks<PixelFrame>(state, false);
}
void BM_QtPlayFullRedraw(benchmark::State& state) {
    PlayTicks<QtFrame>(state, true);
}
void BM_PixelPlayFullRedraw(benchmark::State& state) {
    PlayTicks<PixelFrame>(state, true);
}
BENCHMARK(BM_QtPlayTick)->Arg(1)->Arg(2);
BENCHMARK(BM_PixelPlayTick)->Arg(4)->Arg(6)->Arg(8);
BENCHMARK(BM_QtPlayFullRedraw)->Arg(1)->Arg(2);
BENCHMARK(BM_PixelPlayFullRedraw)->Arg(4)->Arg(6)->Arg(8);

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
    std::printf("\npixel surface / Qt painter's surface, time per frame (tick, render, paint):\n");
    for (const auto& [scale, quarters] : {std::pair{"1", "4"}, std::pair{"2", "8"}}) {
        PrintRatio(reporter, std::string("play tick at scale ") + scale,
                   std::string("BM_PixelPlayTick/") + quarters,
                   std::string("BM_QtPlayTick/") + scale);
        PrintRatio(reporter, std::string("full redraw at scale ") + scale,
                   std::string("BM_PixelPlayFullRedraw/") + quarters,
                   std::string("BM_QtPlayFullRedraw/") + scale);
    }
    std::printf("\npixel surface at 1.5 / at 2, time per frame:\n");
    PrintRatio(reporter, "play tick", "BM_PixelPlayTick/6", "BM_PixelPlayTick/8");
    PrintRatio(reporter, "full redraw", "BM_PixelPlayFullRedraw/6", "BM_PixelPlayFullRedraw/8");
    benchmark::Shutdown();
    return bench::RunStatus();
}
