#pragma once

// The window's pictures that the reference images hold: each state is
// played from a fresh start on the real controller, by keys, clicks and
// ticks, as the window plays it (the surface filled black, the progress
// loaded, a render, then a render after every tick), with the track laid out
// by a scripted list of draws. The same states drive the tool that records
// the images and the test that holds a surface against them.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>

#include "board/square_kind.h"
#include "game/game_controller.h"
#include "gfx/surface.h"
#include "play/status_panel.h"
#include "play/turn_clock.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "scene/command_code.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"

namespace kopa::test {

// The game as the window runs it, on the surface given.
class ReferenceGame {
  public:
    // `folder` is where the progress file lives; a `cleared` count above 0
    // saves a progress file first, with the best scores given.
    ReferenceGame(Surface& target, const std::filesystem::path& folder, int cleared = 0,
                  std::initializer_list<int> best = {})
        : controller(random, (folder / "brb.dat").string()), surface(target) {
        if (cleared > 0) {
            ScriptedRandom filler;
            if (!ProgressFile::Save(MakeValues(cleared, best), filler,
                                    (folder / "brb.dat").string())
                     .ok())
                throw std::runtime_error("cannot save the progress file");
        }
        // With every draw 0 the first level lays out its track from the event
        // sets 0, 3 and 6: back, rest and advance squares in the first rows,
        // knock-outs below them, the goal at the bottom.
        random.fallback = 0;
        surface.FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
        controller.LoadProgress();
        controller.Render(surface);
    }

    void Tick() {
        if (!controller.Tick()) throw std::runtime_error("a save failed");
        Render();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // Ticks until `done` holds (checked before each tick), at most `limit`.
    void TickUntil(const std::function<bool(const GameController&)>& done, const char* what,
                   int limit = 400) {
        for (int i = 0; !done(controller); ++i) {
            if (i == limit) throw std::runtime_error(std::string("never reached: ") + what);
            Tick();
        }
    }
    void Key(CommandCode code) {
        controller.KeyCommand(code);
        Render();
    }
    void Click(Point at) {
        controller.Click(at.x, at.y);
        Render();
    }
    // A click in the middle of `button`.
    void ClickOn(const Rect& button) {
        Click({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    }
    // From the title, at rest, to the first level's play screen with the
    // clock open for the first choice.
    void StartFirstLevel() {
        Key(CommandCode::Enter);
        TickUntil([](const GameController& c) { return c.Mode() == ControllerMode::Playing; },
                  "the play screen");
        Ticks(3);
    }
    ClockState Clock() const { return controller.Game().Clock().State(); }
    const Board& Track() const { return controller.Game().Track(); }
    // Ticks until the move under way has ended.
    void TickToStandstill() {
        TickUntil([](const GameController& c) { return !c.Game().Track().Moving(); },
                  "the end of the move");
    }

    ScriptedRandom random;
    GameController controller;
    Surface& surface;
    // Called after every render but the first.
    std::function<void()> rendered;

  private:
    void Render() {
        controller.Render(surface);
        if (rendered) rendered();
    }
};

struct ReferenceState {
    const char* name;   // the image is NAME.png
    const char* shows;  // what it shows, for the folder's README
    void (*play)(ReferenceGame& game);
    int cleared;  // levels cleared in the progress file the game starts with
    std::initializer_list<int> best;
};

// A failing test names the state it played.
inline void PrintTo(const ReferenceState& state, std::ostream* out) {
    *out << state.name;
}

namespace reference_states {

inline void Fail(const char* what) {
    throw std::runtime_error(what);
}

inline void TitleFresh(ReferenceGame&) {}

inline void TitleRaising(ReferenceGame& game) {
    game.Key(CommandCode::ScrollUp);
    game.Ticks(2);
}

inline void TitleRaised(ReferenceGame& game) {
    game.Key(CommandCode::ScrollUp);
    game.Ticks(10);
    game.Key(CommandCode::ScrollUp);
    game.TickUntil([](const GameController& c) { return c.AtRest(); }, "the title at rest");
}

// The level raised twice, then lowered: the lower arrow pressed while the
// title waits to be refreshed.
inline void TitleLowering(ReferenceGame& game) {
    TitleRaised(game);
    game.Key(CommandCode::ScrollDown);
    game.Ticks(1);
    if (game.controller.Title().Selector().SelectedLevel() != 1) Fail("not lowered to 2");
}

inline void PlayOpening(ReferenceGame& game) {
    game.StartFirstLevel();
    if (game.Clock() != ClockState::Opening) Fail("the clock is not open");
}

// Four squares on: the piece mid-move, the clock red.
inline void PlayMoving(ReferenceGame& game) {
    game.StartFirstLevel();
    game.Key(NumberCode(4));
    game.Ticks(7);
    if (!game.Track().Moving() || game.Clock() != ClockState::Chosen)
        Fail("not mid-move with a choice taken");
}

// The next choice due: the clock yellow, the bar half gone.
inline void PlayDue(ReferenceGame& game) {
    PlayMoving(game);
    game.TickToStandstill();
    game.TickUntil(
        [](const GameController& c) { return c.Game().Clock().State() == ClockState::Due; },
        "a due choice");
    game.Ticks(40);
}

// A choice late in the beat: the beat ends mid-move and the clock waits,
// black.
inline void PlayWaiting(ReferenceGame& game) {
    PlayMoving(game);
    game.TickToStandstill();
    game.TickUntil(
        [](const GameController& c) {
            return c.Game().Clock().State() == ClockState::Due && c.Game().Clock().Remaining() < 5;
        },
        "the end of a due beat");
    game.Key(NumberCode(1));
    game.TickUntil(
        [](const GameController& c) { return c.Game().Clock().State() == ClockState::Waiting; },
        "a beat ending mid-move");
    if (!game.Track().Moving()) Fail("the move ended with the beat");
}

// Three squares on from the start stops on a back square: mid-push.
inline void PlayPushed(ReferenceGame& game) {
    game.StartFirstLevel();
    game.Key(NumberCode(3));
    game.TickUntil([](const GameController& c) { return c.Game().Track().Pushed(); }, "the push");
    game.Ticks(3);
    if (!game.Track().Moving()) Fail("not mid-push");
}

// Four and then five squares on stops on the rest square: light blue.
inline void PlayResting(ReferenceGame& game) {
    PlayMoving(game);
    game.TickToStandstill();
    game.TickUntil(
        [](const GameController& c) { return c.Game().Clock().State() == ClockState::Due; },
        "a due choice");
    game.Key(NumberCode(5));
    game.TickToStandstill();
    game.TickUntil(
        [](const GameController& c) { return c.Game().Clock().State() == ClockState::Resting; },
        "the rest");
    game.Ticks(10);
    if (game.Track().Current().Kind() != SquareKind::Rest) Fail("not on the rest square");
}

// Four and six squares on, to the third row, and the track scrolled down as
// far as it goes: the goal in sight at the bottom.
inline void PlayScrolled(ReferenceGame& game) {
    PlayMoving(game);
    game.TickToStandstill();
    game.TickUntil(
        [](const GameController& c) { return c.Game().Clock().State() == ClockState::Due; },
        "a due choice");
    game.Key(NumberCode(6));
    game.TickToStandstill();
    for (int i = 0; i < 3; ++i) {
        game.Key(CommandCode::ScrollDown);
        game.TickUntil([](const GameController& c) { return !c.Game().Track().Scrolling(); },
                       "the end of the scroll");
    }
    if (game.Track().Camera() != 160) Fail("the track is not scrolled to its end");
}

// Once the move under way has ended and the next choice is due, chooses
// `squares`.
inline void ChooseWhenDue(ReferenceGame& game, int squares) {
    game.TickToStandstill();
    game.TickUntil(
        [](const GameController& c) { return c.Game().Clock().State() == ClockState::Due; },
        "a due choice");
    game.Key(NumberCode(squares));
}

// Ticks until the game has ended and the track has come to rest, checking
// that it ended with `message`.
inline void EndsWith(ReferenceGame& game, StatusPanel::Message message) {
    game.TickUntil([](const GameController& c) { return c.Mode() == ControllerMode::GameEnded; },
                   "the end of the game");
    game.TickUntil([](const GameController& c) { return !c.Game().Track().Scrolling(); },
                   "the end of the scroll");
    if (game.controller.Mode() != ControllerMode::GameEnded) Fail("the game ended too soon");
    StatusPanel expected;
    expected.SetMessage(message);
    if (game.controller.Game().Panel().Text() != expected.Text()) Fail("another ending");
}

// The next choice not made: the beat runs out.
inline void PlayOutOfTime(ReferenceGame& game) {
    PlayDue(game);
    EndsWith(game, StatusPanel::Message::OutOfTime);
}

// Four, six and two squares on: the knock-out square of the third row.
inline void PlayKnockedOut(ReferenceGame& game) {
    PlayMoving(game);
    ChooseWhenDue(game, 6);
    ChooseWhenDue(game, 2);
    EndsWith(game, StatusPanel::Message::KnockedOut);
}

// Four, six, three, six and six squares on, over plain squares only, to the
// last row's third square from its end, three before the goal.
inline void ToTheLastRow(ReferenceGame& game) {
    PlayMoving(game);
    for (const int squares : {6, 3, 6, 6}) ChooseWhenDue(game, squares);
}

inline void PlayCleared(ReferenceGame& game) {
    ToTheLastRow(game);
    ChooseWhenDue(game, 3);
    EndsWith(game, StatusPanel::Message::Cleared);
}

inline void PlayPastGoal(ReferenceGame& game) {
    ToTheLastRow(game);
    ChooseWhenDue(game, 4);
    EndsWith(game, StatusPanel::Message::PastGoal);
}

inline void Records(ReferenceGame& game) {
    game.ClickOn(TitleScene::RecordsRect);
    game.TickUntil([](const GameController& c) { return c.AtRest(); }, "the records at rest");
    if (game.controller.Mode() != ControllerMode::Records) Fail("not on the records screen");
}

// START clicked at a first start: the button pressed while the screen
// changes.
inline void TitleStartPressed(ReferenceGame& game) {
    game.ClickOn(TitleScene::StartRect);
    game.Ticks(2);
    if (game.controller.Mode() != ControllerMode::Switching) Fail("not leaving the title");
}

inline void TitleRecordsPressed(ReferenceGame& game) {
    game.ClickOn(TitleScene::RecordsRect);
    game.Ticks(1);
    if (game.controller.Mode() != ControllerMode::Switching) Fail("not leaving the title");
}

inline void RecordsBackPressed(ReferenceGame& game) {
    Records(game);
    game.ClickOn(RecordsScene::BackRect);
    game.Ticks(1);
    if (game.controller.Mode() != ControllerMode::LeavingRecords) Fail("not leaving the records");
}

// Back from the records: the title as it was before, its records button
// no longer pressed.
inline void TitleAfterRecords(ReferenceGame& game) {
    RecordsBackPressed(game);
    game.TickUntil([](const GameController& c) { return c.AtRest(); }, "the title at rest");
    if (game.controller.Mode() != ControllerMode::Title) Fail("not back on the title");
}

}  // namespace reference_states

// Every recorded state, in the order the README lists them.
inline const ReferenceState ReferenceStates[] = {
    {"title",
     "the title screen of a first start, no progress",
     reference_states::TitleFresh,
     0,
     {}},
    {"title_raising",
     "four levels cleared, the level selector two ticks into raising the level",
     reference_states::TitleRaising,
     4,
     {}},
    {"title_raised",
     "four levels cleared, the level raised twice (to 3), at rest",
     reference_states::TitleRaised,
     4,
     {}},
    {"play_opening",
     "the first level's play screen, the clock white before the first choice",
     reference_states::PlayOpening,
     0,
     {}},
    {"play_moving",
     "the piece mid-move four squares on, the clock red (chosen)",
     reference_states::PlayMoving,
     0,
     {}},
    {"play_due",
     "the piece still, the clock yellow (a choice due), its bar part gone",
     reference_states::PlayDue,
     0,
     {}},
    {"play_waiting",
     "a move chosen late in the beat, the clock black (waiting for the move)",
     reference_states::PlayWaiting,
     0,
     {}},
    {"play_pushed",
     "the piece mid-push back from the back square three on",
     reference_states::PlayPushed,
     0,
     {}},
    {"play_resting",
     "the piece on the rest square, the clock light blue",
     reference_states::PlayResting,
     0,
     {}},
    {"play_scrolled",
     "the piece on the third row, the track scrolled down as far as it goes",
     reference_states::PlayScrolled,
     0,
     {}},
    {"records",
     "the records screen: best scores 57, 0, none, 99 and 8",
     reference_states::Records,
     5,
     {57, 0, -1, 99, 8}},
    {"title_start_pressed",
     "a first start, START clicked: orange while the screen changes",
     reference_states::TitleStartPressed,
     0,
     {}},
    {"title_records",
     "every level cleared: the level selector and the records button shown",
     reference_states::TitleFresh,
     5,
     {}},
    {"title_records_pressed",
     "every level cleared, the records button clicked: orange while the screen changes",
     reference_states::TitleRecordsPressed,
     5,
     {}},
    {"records_back_pressed",
     "the records screen, its back button clicked: orange while the screen changes",
     reference_states::RecordsBackPressed,
     5,
     {57, 0, -1, 99, 8}},
    {"title_after_records",
     "back on the title from the records: every button in its resting look",
     reference_states::TitleAfterRecords,
     5,
     {57, 0, -1, 99, 8}},
    {"title_lowering",
     "four levels cleared, the level raised to 3 and lowered: the lower arrow pressed",
     reference_states::TitleLowering,
     4,
     {}},
    {"play_out_of_time",
     "the due choice not made: the game ended, out of time",
     reference_states::PlayOutOfTime,
     0,
     {}},
    {"play_knocked_out",
     "the piece on the third row's knock-out square: the game ended",
     reference_states::PlayKnockedOut,
     0,
     {}},
    {"play_cleared",
     "the piece on the goal: the level cleared",
     reference_states::PlayCleared,
     0,
     {}},
    {"play_past_goal",
     "a move one square past the goal: the game ended",
     reference_states::PlayPastGoal,
     0,
     {}},
};

}  // namespace kopa::test
