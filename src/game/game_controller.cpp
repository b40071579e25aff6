/*
 * Runs the program as a mode machine over three screens, one of which is current and drawn. Clicks
 * pass through the current screen's hit test to become commands; keys either go straight to the
 * game or are turned into clicks on the title. A command that changes screens puts the machine in
 * a waiting mode and schedules one delayed action, which a later tick carries out, setting the
 * next input mode. A tick also advances a running game and, when it is cleared, updates the title
 * and records screens before saving their progress.
 */
#include "game/game_controller.h"

#include <utility>

#include "game/screen_progress.h"
#include "play/scene_result.h"
#include "scene/command_code.h"

namespace kopa {

// The path is copied into progressPath before it is moved into the saver; this relies on
// progressPath being declared ahead of saver in the class.
GameController::GameController(RandomSource& randomSource, std::string path)
    : currentScene(&titleScene),
      gameScene(randomSource),
      random(randomSource),
      progressPath(path),
      saver(std::move(path)) {}

void GameController::Render(Surface& surface) {
    currentScene->Render(surface, 0, 0);
}

void GameController::RenderAnew(Surface& fresh) {
    fresh.FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
    // A screen drawn anew draws every part of itself, as when it becomes
    // current.
    currentScene->Invalidate();
    Render(fresh);
}

// Twenty ticks make a second, so 30 tenths become 60 ticks and 3 tenths become 6. There is one
// slot: a new call replaces whatever was pending.
void GameController::Schedule(int tenths, PendingAction action) {
    countdown = tenths * 20 / 10;
    pendingAction = action;
}

void GameController::MakeCurrent(Scene& scene) {
    currentScene = &scene;
    scene.Invalidate();
}

void GameController::Carry(PendingAction action) {
    switch (action) {
        case PendingAction::StartGame:
            gameScene.StartGame();
            MakeCurrent(gameScene);
            mode = ControllerMode::Playing;
            break;
        case PendingAction::ReturnToTitle:
            titleScene.Reset();
            MakeCurrent(titleScene);
            mode = ControllerMode::Title;
            break;
        case PendingAction::RefreshTitle:
            // The title is already the current screen here, so only its refresh and the mode are
            // needed.
            titleScene.Refresh();
            mode = ControllerMode::Title;
            break;
        case PendingAction::ShowRecords:
            recordsScene.Show();
            MakeCurrent(recordsScene);
            mode = ControllerMode::Records;
            break;
        case PendingAction::None:
            break;
    }
}

void GameController::RunSchedule() {
    if (countdown > 0) --countdown;
    // With nothing pending the countdown rests at 0 and this carries None, which does nothing. A
    // countdown of 4 reaches 0, and so acts, on the fourth tick.
    if (countdown == 0) Carry(pendingAction);
    if (countdown <= 0) {
        pendingAction = PendingAction::None;
        countdown = 0;
    }
}

bool GameController::Tick() {
    // Runs first, so a game started by the schedule gets its first update in this same tick.
    RunSchedule();
    // Only the play screen has work of its own in a tick.
    const SceneResult result =
        currentScene == &gameScene ? gameScene.Update() : SceneResult::Continue;
    if (result == SceneResult::LostPastGoal || result == SceneResult::LostOnTime ||
        result == SceneResult::LostKnockedOut) {
        mode = ControllerMode::GameEnded;
        Schedule(30, PendingAction::ReturnToTitle);
    } else if (result == SceneResult::Cleared) {
        mode = ControllerMode::GameEnded;
        Schedule(30, PendingAction::ReturnToTitle);
        // Both screens must take in the result before Collect reads them, or the save would miss
        // this clear.
        titleScene.LevelCleared(gameScene.Level());
        const int score = gameScene.FinalScore();
        recordsScene.UpdateBest(gameScene.Level(), score);
        // Read before Save, which may itself leave a save waiting; Told needs the state from
        // before the try.
        const bool wasPending = saver.Pending();
        retryIn = RetryTicks;
        return !Told(saver.Save(ScreenProgress::Collect(titleScene, recordsScene), random),
                     wasPending);
    }
    // After a try sets retryIn to 5, the fifth following tick tries again.
    if (saver.Pending() && --retryIn <= 0) {
        retryIn = RetryTicks;
        return !Told(saver.Retry(random), true);
    }
    return true;
}

bool GameController::Told(const ProgressFile::SaveResult& saved, bool wasPending) {
    if (saved.ok()) ++saves;
    // A save that goes on waiting its turn was told when it began to; one
    // without a backup is told once a run.
    if (saved.withoutBackup && !withoutBackupTold) {
        withoutBackupTold = true;
        saveFailure = saved;
        return true;
    }
    if (saved.ok() || (saved.deferred() && wasPending)) return false;
    saveFailure = saved;
    return true;
}

ProgressFile::SaveResult GameController::FlushProgress() {
    const bool wasPending = saver.Pending();
    ProgressFile::SaveResult saved = saver.Retry(random);
    // A retry with nothing waiting also reports success, so only a save that was really pending is
    // counted.
    if (wasPending && saved.ok()) ++saves;
    return saved;
}

bool GameController::AtRest() const {
    return (mode == ControllerMode::Title || mode == ControllerMode::Records) &&
           pendingAction == PendingAction::None && countdown == 0 && !saver.Pending();
}

void GameController::Click(int x, int y) {
    // In a waiting mode the hit test is skipped and an empty command is dispatched, which no case
    // there acts on.
    Dispatch(AcceptsInput() ? currentScene->HitTest(x, y) : Command());
}

void GameController::Dispatch(Command command) {
    const CommandCode code = command.code;
    switch (mode) {
        case ControllerMode::Title:
            if (code == CommandCode::Start) {
                mode = ControllerMode::Switching;
                Schedule(5, PendingAction::StartGame);
                // The level is set at once, ahead of the StartGame action that runs ten ticks
                // later.
                gameScene.SetLevel(command.level);
            } else if (code == CommandCode::RaiseLevel || code == CommandCode::LowerLevel) {
                mode = ControllerMode::Switching;
                Schedule(2, PendingAction::RefreshTitle);
            } else if (code == CommandCode::Records) {
                mode = ControllerMode::Switching;
                Schedule(3, PendingAction::ShowRecords);
            }
            break;
        case ControllerMode::Playing:
            if (IsNumber(code)) KeyCommand(code);
            break;
        case ControllerMode::Records:
            if (code == CommandCode::Back) {
                mode = ControllerMode::LeavingRecords;
                Schedule(3, PendingAction::ReturnToTitle);
            }
            break;
        default:
            break;
    }
}

void GameController::KeyCommand(CommandCode code) {
    if (mode == ControllerMode::Playing) {
        if (IsNumber(code) || code == CommandCode::ScrollUp || code == CommandCode::ScrollDown)
            gameScene.Command(code);
    } else if (mode == ControllerMode::Title) {
        // Title keys act as clicks at fixed points, so they follow the same hit test and mode
        // checks as the mouse.
        if (code == CommandCode::ScrollUp)
            ClickAt(TitleScene::RaiseKeyPoint);
        else if (code == CommandCode::ScrollDown)
            ClickAt(TitleScene::LowerKeyPoint);
        else if (code == CommandCode::Enter)
            ClickAt(TitleScene::StartKeyPoint);
    }
}

ProgressFile::LoadResult GameController::LoadProgress() {
    return ScreenProgress::Load(titleScene, recordsScene, random, progressPath);
}

}  // namespace kopa
