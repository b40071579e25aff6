// The desktop's side of the browser tests: the real controller drawing into
// the pixel surface, as the window shows it, driven by a script of steps that the tests also play
// on the page, with pictures written where the script asks for them.
//
//   web_reference run QUARTERS PROGRESS_FILE < SCRIPT   (the step: 4 is 1, 6 is 1.5)
//   web_reference plan PROGRESS_FILE
//
// Script lines (one step each):
//   draws V...       values the random source gives out next, before rand()
//   key NAME         a key by the browser's name: Enter, ArrowUp, ArrowDown, d, f, ...
//   click X Y        a left click
//   tick N           N ticks, each rendered as the window renders it
//   picture FILE     the visible picture as a binary PPM
//   mode             prints the controller's mode and countdown
//
// `plan` plays one game of the first level from the title screen with a
// player that takes the goal when it is in reach and otherwise the longest
// move that neither runs past it nor knocks out, choosing as soon as a choice
// is open. It tries the level's track layouts until one is cleared and prints
// that game as a script: a `mode` step right after the game ends, then the
// ticks back to the title screen at rest.

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "pixels/pixel_surface.h"
#include "play/scene_result.h"
#include "scene/command_code.h"
#include "shell/kopa_view.h"
#include "support/move_planner.h"
#include "web/web_random.h"

namespace kopa {
namespace {

// The browser's name of a key as the Qt key the window would see.
int QtKeyFor(const std::string& name) {
    if (name == "Enter") return Qt::Key_Return;
    if (name == "ArrowUp") return Qt::Key_Up;
    if (name == "ArrowDown") return Qt::Key_Down;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return Qt::Key_A + (name[0] - 'a');
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return Qt::Key_A + (name[0] - 'A');
    return 0;
}

// The game as the window runs it, on a surface of its own.
class Reference {
  public:
    // At a step of `quarters` (4 is 1, 6 is 1.5).
    Reference(int quarters, const std::string& progressPath)
        : controller(random, progressPath), surface(quarters) {
        surface.FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
        controller.LoadProgress();
        controller.Render(surface);
    }

    void Draws(const std::vector<int>& values) { random.Script(values.data(), values.size()); }
    void Key(const std::string& name) {
        controller.KeyCommand(CKopaView::CommandForKey(QtKeyFor(name)));
    }
    void Tick() {
        if (controller.Tick()) controller.Render(surface);
    }

    bool WritePicture(const std::string& path) const {
        const QImage buffer(reinterpret_cast<const uchar*>(surface.Pixels()), surface.PixelWidth(),
                            surface.PixelHeight(), QImage::Format_RGB32);
        const QImage image =
            buffer.copy(0, 0, surface.PixelWidth(), surface.Device(Surface::VisibleHeight))
                .convertToFormat(QImage::Format_RGB888);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return false;
        std::fprintf(out, "P6\n%d %d\n255\n", image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            std::fwrite(image.constScanLine(y), 1, static_cast<std::size_t>(image.width()) * 3,
                        out);
        return std::fclose(out) == 0;
    }

    WebRandom random;
    GameController controller;
    PixelSurface surface;
};

int Run(int quarters, const std::string& progressPath) {
    Reference game(quarters, progressPath);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string step;
        if (!(in >> step)) continue;
        if (step == "draws") {
            std::vector<int> values;
            for (int v = 0; in >> v;) values.push_back(v);
            game.Draws(values);
        } else if (step == "key") {
            std::string name;
            in >> name;
            game.Key(name);
        } else if (step == "click") {
            int x = 0;
            int y = 0;
            in >> x >> y;
            game.controller.Click(x, y);
        } else if (step == "tick") {
            int n = 1;
            in >> n;
            for (int i = 0; i < n; ++i) game.Tick();
        } else if (step == "picture") {
            std::string path;
            in >> path;
            if (!game.WritePicture(path)) {
                std::fprintf(stderr, "web_reference: cannot write %s\n", path.c_str());
                return 1;
            }
        } else if (step == "mode") {
            std::printf("mode %d %d\n", static_cast<int>(game.controller.Mode()),
                        game.controller.Countdown());
        } else {
            std::fprintf(stderr, "web_reference: unknown step: %s\n", line.c_str());
            return 2;
        }
    }
    return 0;
}

// The goal when a move reaches it, else the longest move that neither runs
// past it nor knocks out.
int ChooseMove(const Board& board) {
    const test::MovePlanner::Moves moves = test::MovePlanner::Plan(board);
    if (moves.goal > 0) return moves.goal;
    return moves.safe.empty() ? 1 : moves.safe.back();
}

// One game of the first level on the track the draws lay out, as a script;
// true if it was cleared.
bool PlayOnce(const std::vector<int>& draws, const std::string& progressPath,
              std::ostringstream& script) {
    std::remove(progressPath.c_str());
    Reference game(1, progressPath);
    game.Draws(draws);
    script << "draws";
    for (const int v : draws) script << ' ' << v;
    script << '\n';
    int idle = 0;
    auto flush = [&] {
        if (idle > 0) script << "tick " << idle << '\n';
        idle = 0;
    };
    auto key = [&](const char* name) {
        flush();
        script << "key " << name << '\n';
        game.Key(name);
    };
    auto tick = [&] {
        game.Tick();
        ++idle;
    };
    key("Enter");
    const char* numbers[] = {"d", "f", "g", "h", "j", "k"};
    bool cleared = false;
    for (int t = 0; t < 20000; ++t) {
        GameController& c = game.controller;
        const GameScene& scene = c.Game();
        if (c.Mode() == ControllerMode::Playing && !scene.Track().Moving() &&
            (scene.Clock().State() == ClockState::Opening ||
             scene.Clock().State() == ClockState::Due))
            key(numbers[ChooseMove(scene.Track()) - 1]);
        const bool playing = c.Mode() == ControllerMode::Playing;
        tick();
        if (playing && c.Mode() == ControllerMode::GameEnded) {
            cleared = c.Title().ClearedLevels() > 0;
            flush();
            script << "mode\n";
        }
        if (c.Mode() == ControllerMode::Title && c.Pending() == PendingAction::None &&
            c.Countdown() == 0 && t > 0)
            break;
    }
    flush();
    return cleared;
}

int Plan(const std::string& progressPath) {
    // The first level draws three event sets, one of three each.
    for (int layout = 0; layout < 27; ++layout) {
        const std::vector<int> draws = {layout % 3, layout / 3 % 3, layout / 9};
        std::ostringstream script;
        if (PlayOnce(draws, progressPath, script)) {
            std::fputs(script.str().c_str(), stdout);
            return 0;
        }
    }
    std::fprintf(stderr, "web_reference: no layout of the first level was cleared\n");
    return 1;
}

}  // namespace
}  // namespace kopa

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 4 && command == "run") return kopa::Run(std::atoi(argv[2]), argv[3]);
    if (argc == 3 && command == "plan") return kopa::Plan(argv[2]);
    std::fprintf(stderr,
                 "usage: web_reference run SCALE PROGRESS_FILE < SCRIPT\n"
                 "       web_reference plan PROGRESS_FILE\n");
    return 2;
}
