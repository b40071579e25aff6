#include "play/game_scene.h"

#include "play/scene_result.h"
#include "scene/command_code.h"

namespace kopa {

GameScene::GameScene(RandomSource& random) : board(random) {
    StartGame();
}

void GameScene::SetLevel(int newLevel) {
    if (newLevel >= 0 && newLevel <= 4) level = newLevel;
}

void GameScene::StartGame() {
    board.Generate(level);
    clock.Restart(LevelTable[level].turnTenths * 20 / 10);
    numberPad.ClearMarks();
    statusPanel.SetMessage(0);
}

void GameScene::Command(CommandCode code) {
    if (IsNumber(code)) {
        if (clock.state == ClockState::Opening || clock.state == ClockState::Due) {
            clock.state = ClockState::Chosen;
            board.StartMove(static_cast<int>(code));
            numberPad.Mark(NumberOf(code) - 1, 1);
        } else {
            clock.Penalise();
        }
    } else if (code == CommandCode::ScrollUp) {
        board.ManualScroll(-1);
    } else if (code == CommandCode::ScrollDown) {
        board.ManualScroll(+1);
    }
}

int GameScene::Update() {
    const int moved = board.Update();
    if (moved == BoardResult::PastGoal || moved == BoardResult::ReachedGoal ||
        moved == BoardResult::KnockedOut) {
        int message = 3;
        int result = SceneResult::LostPastGoal;
        if (moved == BoardResult::ReachedGoal) {
            message = 2;
            result = SceneResult::Cleared;
        } else if (moved == BoardResult::KnockedOut) {
            message = 5;
            result = SceneResult::LostKnockedOut;
        }
        statusPanel.SetMessage(message);
        clock.running = 0;
        numberPad.ClearMarks();
        return result;
    }
    if (moved > BoardResult::RestBase) {
        statusPanel.SetMessage(1);
        clock.StartRest(moved - BoardResult::RestBase);
        numberPad.ClearMarks();
    } else if (moved == BoardResult::MoveDone) {
        if (clock.state == ClockState::Waiting) clock.state = ClockState::Due;
        numberPad.ClearMarks();
    }

    switch (clock.TickClock()) {
        case TurnClock::RestOver:
            statusPanel.SetMessage(0);
            return OnBeatEnd();
        case TurnClock::BeatEnded:
            return OnBeatEnd();
        default:
            return SceneResult::Continue;
    }
}

int GameScene::OnBeatEnd() {
    if (board.moving == 1) {
        clock.state = ClockState::Waiting;
    } else if (clock.state == ClockState::Due) {
        statusPanel.SetMessage(4);
        clock.running = 0;
        clock.state = ClockState::Waiting;
        return SceneResult::LostOnTime;
    } else if (clock.state == ClockState::Chosen) {
        clock.state = ClockState::Due;
    }
    return SceneResult::Continue;
}

int GameScene::FinalScore() {
    return board.total + clock.FinalAdjustment();
}

Command GameScene::HitTest(int x, int y) {
    if (NumberBoxesRect.StrictlyContains(x, y))
        return NumberCode(1 + (x - NumberBoxesRect.left) / NumberPad::BoxPitch);
    return CommandCode::None;
}

void GameScene::DrawChildren(Surface& surface, int x, int y) {
    board.Render(surface, 0, 0);
    statusPanel.Render(surface, x + StatusPanelPosition.x, y + StatusPanelPosition.y);
    clock.Render(surface, x + ClockPosition.x, y + ClockPosition.y);
    numberPad.Render(surface, x + NumberPadPosition.x, y + NumberPadPosition.y);
}

void GameScene::DrawBackground(Surface& surface, int, int) {
    surface.FillRect(0, 0, 550, 550, Background);
}

void GameScene::InvalidateChildren() {
    board.Invalidate();
    statusPanel.Invalidate();
    clock.Invalidate();
    numberPad.Invalidate();
}

}  // namespace kopa
