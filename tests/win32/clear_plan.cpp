// The Linux build's side of the Wine tests' scripted game: plays the first
// level with every random draw 0 on the real controller, in a fresh folder,
// as the window plays it (the progress loaded, Enter, then a choice whenever
// the clock takes one), until it is cleared. Prints the choices as the keys
// that make them (one line, e.g. "K K F") and leaves the brb.dat the game
// saved in the folder: the bytes the Windows program must write for the same
// game.
//
//   clear_plan FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/game_controller.h"
#include "play/turn_clock.h"
#include "scene/command_code.h"
#include "support/move_planner.h"
#include "support/scripted_random.h"

int main(int argc, char** argv) {
    using namespace kopa;
    if (argc != 2) {
        std::fprintf(stderr, "usage: clear_plan FOLDER\n");
        return 2;
    }
    test::ScriptedRandom random;  // every draw 0
    GameController game(random, (std::filesystem::path(argv[1]) / "brb.dat").string());
    game.LoadProgress();
    game.KeyCommand(CommandCode::Enter);
    const char keys[] = "DFGHJK";
    std::string plan;
    for (int tick = 0; tick < 20000; ++tick) {
        if (game.Mode() == ControllerMode::Playing && !game.Game().Track().Moving()) {
            const ClockState state = game.Game().Clock().State();
            if (state == ClockState::Opening || state == ClockState::Due) {
                const test::MovePlanner::Moves moves = test::MovePlanner::Plan(game.Game().Track());
                const int choice = moves.goal != 0      ? moves.goal
                                   : moves.safe.empty() ? 1
                                                        : moves.safe.back();
                game.KeyCommand(NumberCode(choice));
                plan += std::string(plan.empty() ? "" : " ") + keys[choice - 1];
            }
        }
        if (!game.Tick()) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        if (game.Mode() == ControllerMode::GameEnded) {
            if (game.Title().ClearedLevels() < 1) {
                std::fprintf(stderr, "the planned game was lost: %s\n", plan.c_str());
                return 1;
            }
            std::printf("%s\n", plan.c_str());
            return 0;
        }
    }
    std::fprintf(stderr, "the game did not end\n");
    return 1;
}
