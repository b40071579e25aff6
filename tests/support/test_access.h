#pragma once

#include <span>
#include <string>

#include "board/board.h"
#include "game/game_controller.h"
#include "play/game_scene.h"
#include "play/turn_clock.h"
#include "records/records_scene.h"
#include "widgets/level_selector.h"

namespace kopa {

class CKopaView;

// The tests' one way into state that the game's classes keep to themselves:
// to set up a case that play reaches only slowly, or to break a rule on
// purpose and see that it is caught.
struct TestAccess {
    struct SelectorState {
        int maxLevel;
        int selectedLevel;
        LevelSelector::Arrow raiseArrow;
        LevelSelector::Arrow lowerArrow;
        bool shown;
    };
    static void Set(LevelSelector& selector, const SelectorState& state) {
        selector.maxLevel = state.maxLevel;
        selector.selectedLevel = state.selectedLevel;
        selector.raiseArrow = state.raiseArrow;
        selector.lowerArrow = state.lowerArrow;
        selector.shown = state.shown;
    }
    static void SetShown(LevelSelector& selector, bool shown) { selector.shown = shown; }
    static void SetMaxLevel(LevelSelector& selector, int level) { selector.maxLevel = level; }

    static int& Best(RecordsScene& records, int level) { return records.best[level]; }

    static Square& SquareAt(Board& board, int cell) { return board.squares[cell]; }
    static std::span<Square> Squares(Board& board) { return board.squares; }
    static Piece& PieceOf(Board& board) { return board.piece; }
    static Square*& Current(Board& board) { return board.current; }
    static bool& Moving(Board& board) { return board.moving; }
    static bool& Pushed(Board& board) { return board.pushed; }
    static bool& Scrolling(Board& board) { return board.scrolling; }
    static int& ScrollOffset(Board& board) { return board.scrollOffset; }
    static int& Camera(Board& board) { return board.camera; }
    static int& Total(Board& board) { return board.total; }

    static ClockState& State(TurnClock& clock) { return clock.state; }
    static bool& Running(TurnClock& clock) { return clock.running; }
    static int& Remaining(TurnClock& clock) { return clock.remaining; }
    static int& Length(TurnClock& clock) { return clock.length; }
    static int& RestTurns(TurnClock& clock) { return clock.restTurns; }
    static int& ScoreAdjust(TurnClock& clock) { return clock.scoreAdjust; }
    static int& IdleBeats(TurnClock& clock) { return clock.idleBeats; }

    static std::string& Text(StatusPanel& panel) { return panel.text; }

    static Board& BoardOf(GameScene& scene) { return scene.board; }

    static ControllerMode& Mode(GameController& controller) { return controller.mode; }
    static int& Countdown(GameController& controller) { return controller.countdown; }
    static Scene*& CurrentScene(GameController& controller) { return controller.currentScene; }
    static TitleScene& TitleOf(GameController& controller) { return controller.titleScene; }
    static GameScene& GameOf(GameController& controller) { return controller.gameScene; }
    static RecordsScene& RecordsOf(GameController& controller) { return controller.recordsScene; }
    static TurnClock& ClockOf(GameScene& scene) { return scene.clock; }
    static NumberPad& PadOf(GameScene& scene) { return scene.numberPad; }

    // The window's clock, for the Qt tests alone (support/tick_watch.h
    // defines it): the length of a tick from the next one on, 0 for as fast
    // as the event loop runs.
    static inline void SetTickMilliseconds(CKopaView& view, int milliseconds);
};

}  // namespace kopa
