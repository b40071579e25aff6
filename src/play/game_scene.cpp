/*
 * Runs a game by joining board, clock, number pad and status panel. Command passes a chosen number
 * to clock, board and pad together; Update advances the board before the clock and turns what they
 * report into messages and a SceneResult. A move and a beat can end in either order, so the next
 * call for a choice comes from Update's MoveDone case or from OnBeatEnd.
 */
#include "play/game_scene.h"

#include "gfx/levels.h"

namespace kopa {

using Message = StatusPanel::Message;

GameScene::GameScene(RandomSource& random) : board(random) {
    StartGame();
}

// An out-of-range level is ignored and the old one stays. A new level reaches board and clock at
// the next StartGame.
void GameScene::SetLevel(int newLevel) {
    if (newLevel >= 0 && newLevel < LevelCount) level = newLevel;
}

void GameScene::StartGame() {
    board.Generate(level);
    clock.Restart(LevelTable[level].turnTenths * 20 / 10);
    numberPad.ClearMarks();
    statusPanel.SetMessage(Message::None);
}

void GameScene::Command(CommandCode code) {
    if (IsNumber(code)) {
        if (clock.TakesChoice()) {
            clock.TakeChoice();
            board.StartMove(code);
            numberPad.Mark(NumberOf(code) - 1, true);
        } else {
            // A number given while the clock takes no choice costs a penalty and leaves board and
            // pad alone.
            clock.Penalise();
        }
    } else if (code == CommandCode::ScrollUp) {
        board.ManualScroll(-1);
    } else if (code == CommandCode::ScrollDown) {
        board.ManualScroll(+1);
    }
}

SceneResult GameScene::Update() {
    const BoardResult moved = board.Update();
    switch (moved.event) {
        case BoardResult::PastGoal:
        case BoardResult::ReachedGoal:
        case BoardResult::KnockedOut: {
            Message message = Message::PastGoal;
            SceneResult result = SceneResult::LostPastGoal;
            if (moved.event == BoardResult::ReachedGoal) {
                message = Message::Cleared;
                result = SceneResult::Cleared;
            } else if (moved.event == BoardResult::KnockedOut) {
                message = Message::KnockedOut;
                result = SceneResult::LostKnockedOut;
            }
            statusPanel.SetMessage(message);
            clock.Stop();
            numberPad.ClearMarks();
            // Returns before TickClock, so a beat ending in the same update cannot replace this
            // result with a loss on time.
            return result;
        }
        case BoardResult::Rest:
            // A rest of no turns is no rest.
            if (moved.restTurns > 0) {
                statusPanel.SetMessage(Message::Resting);
                clock.StartRest(moved.restTurns);
                numberPad.ClearMarks();
            }
            break;
        case BoardResult::MoveDone:
            // Only a Waiting clock gets its call here; otherwise OnBeatEnd makes it, once a beat
            // ends in Chosen.
            if (clock.State() == ClockState::Waiting) clock.CallForChoice();
            numberPad.ClearMarks();
            break;
        case BoardResult::NoEvent:
            break;
    }

    switch (clock.TickClock()) {
        case TurnClock::Tick::RestOver:
            statusPanel.SetMessage(Message::None);
            return OnBeatEnd();
        case TurnClock::Tick::BeatEnded:
            return OnBeatEnd();
        default:
            return SceneResult::Continue;
    }
}

SceneResult GameScene::OnBeatEnd() {
    // Tested before Due, so a beat that ends while the board is moving is not a loss on time.
    if (board.Moving()) {
        clock.AwaitMoveEnd();
    } else if (clock.State() == ClockState::Due) {
        statusPanel.SetMessage(Message::OutOfTime);
        clock.Stop();
        clock.AwaitMoveEnd();
        return SceneResult::LostOnTime;
    } else if (clock.State() == ClockState::Chosen) {
        clock.CallForChoice();
    }
    return SceneResult::Continue;
}

int GameScene::FinalScore() const {
    return board.Total() + clock.FinalAdjustment();
}

// Boxes are numbered from 1 by distance from the left edge: offsets below BoxPitch give 1, an
// offset of exactly BoxPitch gives 2.
Command GameScene::HitTest(int x, int y) {
    if (NumberBoxesRect.StrictlyContains(x, y))
        return NumberCode(1 + (x - NumberBoxesRect.left) / NumberPad::BoxPitch);
    return CommandCode::None;
}

// The offsets x and y shift the three panels but not the board, which comes first so that the
// panels cover it where they overlap.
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
    clock.Cover();
    numberPad.Invalidate();
}

}  // namespace kopa
