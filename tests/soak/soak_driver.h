#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "gfx/null_surface.h"
#include "soak/lcg_random.h"
#include "soak/soak_tally.h"

namespace kopa::soak {

// Runs the real controller and its screens headless on seeded random keys
// and clicks, with a player that reads the board often enough to clear
// games, and checks the game's standing rules after every input, tick and
// paint. The game and the input draw from two generators made from the one
// seed, so a failure is reproduced by running the same seed again.
class SoakDriver {
  public:
    // `progressPath` must name a file that does not exist yet, in a directory
    // that does.
    SoakDriver(std::uint32_t seed, std::string progressPath);

    // Runs `ticks` more ticks or up to the first broken rule; true if none broke.
    bool Run(std::int64_t ticks);
    // One tick: the inputs before it, the tick and perhaps a paint.
    bool Step();
    // The standing rules against the state now, and the remembered progress
    // against the scenes; false with Failure() set if one is broken.
    bool Check(const char* after);

    const std::string& Failure() const { return failure; }
    const SoakTally& Tally() const { return tally; }
    std::int64_t Ticks() const { return tick; }
    GameController& Controller() { return *controller; }

  private:
    // The controller's schedule and the turn as they stood before one call
    // into the controller.
    struct Before {
        ControllerMode mode;
        int countdown;
        PendingAction pendingAction;
        ClockState clockState;
        bool clockRunning;
        int clockRemaining;
        int scoreAdjust;
        bool moving;
    };

    Before Now() const;
    bool Fail(const std::string& what);
    // `choice` is the number 1 to 6 the input chooses during play, or 0.
    bool CheckInput(const Before& before, const char* what, int choice);
    bool CheckChoice(const Before& before, int choice);
    bool CheckTurn();
    bool CheckTick(const Before& before);
    bool CheckGameEnd();
    bool CheckSavedFile();
    bool CheckRestartSees();
    // A fresh controller on the same progress file, as after quitting on the title screen.
    bool Restart();
    void NewStyle();

    bool Key(CommandCode code);
    bool Click(int x, int y);
    // A click at a point of the box, edges included.
    bool ClickIn(int left, int top, int right, int bottom);
    bool Noise();
    bool Play();
    bool PlayTitle();
    bool PlayGame();
    int ChooseMove();

    std::vector<unsigned char> ReadFile() const;

    std::uint32_t seed;
    std::string progressPath;
    LcgRandom gameRandom;
    LcgRandom input;
    std::unique_ptr<GameController> controller;
    NullSurface surface;

    std::int64_t tick = 0;
    std::string failure;
    std::string event;  // the last call into the controller, for a failure's message
    SoakTally tally;

    // Progress as the driver expects it, and the file's bytes after the last save.
    int clearedLevels = 0;
    PerLevel<int> best = EachLevel(-1);
    std::vector<unsigned char> fileBytes;
    bool gameOpen = false;
    // The game's refused choices and the beats that ended before its first
    // choice, as the driver counted them.
    int refusals = 0;
    int idleBeats = 0;

    // How this stretch of play goes: the chance of random input in a tick,
    // the player's patience, how often it picks a number blindly and the
    // level it aims at on the title screen.
    int noiseOdds = 8;
    int playOdds = 6;
    int carelessOdds = 10;
    int targetLevel = -1;
};

}  // namespace kopa::soak
