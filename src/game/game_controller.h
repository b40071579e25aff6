#pragma once

#include <string>

#include "gfx/random_source.h"
#include "gfx/surface.h"
#include "play/game_scene.h"
#include "progress/progress_file.h"
#include "progress/progress_saver.h"
#include "records/records_scene.h"
#include "scene/command_code.h"
#include "title/title_scene.h"

namespace kopa {

// What the controller accepts now. The modes that take input are the
// multiples of 4; each is followed by a waiting mode that takes none.
enum class ControllerMode : int {
    Title = 0,
    Switching = 1,
    Playing = 4,
    GameEnded = 5,
    Records = 8,
    LeavingRecords = 9,
};

// The one screen change that can be scheduled.
enum class PendingAction : int {
    None = 0,
    StartGame = 1,
    ReturnToTitle = 2,
    RefreshTitle = 3,
    ShowRecords = 4,
};

// The top-level state machine: owns the three screens, turns clicks and keys
// into actions by mode, runs the delayed screen changes and does the
// bookkeeping at the end of a game.
class GameController {
  public:
    // `random` feeds the tracks and the progress file's filler; `progressPath`
    // is where the progress lives (brb.dat in the current directory).
    explicit GameController(RandomSource& random, std::string progressPath = "brb.dat");
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    void Render(Surface& surface);
    // Draws the whole picture onto `fresh`, a surface nothing has been drawn
    // on yet (of another scale, say, when the window moves to another
    // screen): the black of the first paint, then the current screen whole,
    // as it stands. Rendering then goes on on `fresh`, which from here on
    // takes the place of the old surface; the game itself does not change.
    void RenderAnew(Surface& fresh);
    // One step of the game. Returns false when a save has something to tell
    // the player: the save at the end of a cleared game (or a later try of
    // a deferred one) failed, or it was deferred because another copy is
    // saving (told once, when it begins to wait); SaveFailure() then says
    // which file and why. A deferred save is tried again every few ticks
    // while it waits, and at the next clear.
    bool Tick();
    void Click(int x, int y);
    void KeyCommand(CommandCode code);
    // Loads the progress file into the title and records screens (once, at
    // the first paint).
    ProgressFile::LoadResult LoadProgress();
    // Acts on a command by mode; what a click does after its hit test.
    void Dispatch(Command command);
    // True while nothing can change until the player acts: the title or the
    // records screen waits for input with nothing scheduled and no save
    // deferred. Ticks then do nothing, and the front end may stop them
    // until the next key or click.
    bool AtRest() const;
    // Whether progress waits to be saved (a deferred save).
    bool UnsavedProgress() const { return saver.Pending(); }
    // Tries the deferred save once, without waiting for the lock (for a
    // front end that quits: it calls this until it is saved or it gives up,
    // drawing its window in between). Saved at once when nothing waits.
    ProgressFile::SaveResult FlushProgress();

    ControllerMode Mode() const { return mode; }
    // Ticks left before the pending screen change; 0 when none is pending.
    int Countdown() const { return countdown; }
    PendingAction Pending() const { return pendingAction; }
    const Scene* CurrentScene() const { return currentScene; }
    const TitleScene& Title() const { return titleScene; }
    const GameScene& Game() const { return gameScene; }
    const RecordsScene& Records() const { return recordsScene; }
    // What the last save that had something to tell came to: which file it
    // was writing, and why it failed or was deferred.
    const ProgressFile::SaveResult& SaveFailure() const { return saveFailure; }
    // How many saves after a cleared game (or of a deferred one) succeeded
    // so far.
    int SaveCount() const { return saves; }
    // Ticks between tries of a deferred save.
    static constexpr int RetryTicks = 5;

  private:
    friend struct TestAccess;

    void RunSchedule();
    void Schedule(int tenths, PendingAction action);
    void Carry(PendingAction action);
    void MakeCurrent(Scene& scene);
    void ClickAt(Point point) { Click(point.x, point.y); }
    bool AcceptsInput() const { return static_cast<int>(mode) % 4 == 0; }

    ControllerMode mode = ControllerMode::Title;
    int countdown = 0;
    PendingAction pendingAction = PendingAction::None;
    Scene* currentScene;
    TitleScene titleScene;
    GameScene gameScene;
    RecordsScene recordsScene;
    bool Told(const ProgressFile::SaveResult& saved, bool wasPending);

    ProgressFile::SaveResult saveFailure;
    int saves = 0;

    RandomSource& random;
    std::string progressPath;
    ProgressSaver saver;
    int retryIn = 0;
    bool withoutBackupTold = false;
};

}  // namespace kopa
