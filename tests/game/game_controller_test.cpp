/*
 * Drives the controller that switches between the title, play and records screens. A command
 * doesn't change the screen at once: it sets a pending action with a countdown and moves to a
 * waiting mode, and the tick that brings the countdown to zero carries the action out. The tests
 * send input through Dispatch, KeyCommand or Click, compare mode, pending action and countdown,
 * then run the ticks to see the result.
 */
#include "game/game_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "scene/command_code.h"
#include "support/numbers.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "support/test_access.h"

namespace kopa {
namespace {

class ControllerTest : public ::testing::Test {
  protected:
    ControllerTest() : dir("kopa-controller"), controller(random, (dir / "brb.dat").string()) {}

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) controller.Tick();
    }
    void ExpectState(ControllerMode mode, PendingAction action, int countdown) {
        EXPECT_EQ(controller.Mode(), mode);
        EXPECT_EQ(controller.Pending(), action);
        EXPECT_EQ(controller.Countdown(), countdown);
    }

    // Members are built in the order declared, and controller takes both random and dir in its
    // constructor, so it has to stay last.
    test::ScriptedRandom random;
    test::TempDir dir;
    GameController controller;
};

TEST_F(ControllerTest, StartsOnTheTitleWithNothingPending) {
    ExpectState(ControllerMode::Title, PendingAction::None, 0);
    EXPECT_EQ(controller.CurrentScene(), &controller.Title());
}

// Each row: a code dispatched on the title screen, the mode and schedule it
// leaves, and the mode and screen once the countdown has run out.
struct TitleCodeCase {
    int code;
    PendingAction action;
    int ticks;
    ControllerMode after;
    const char* name;
};

// Cases print as their names, in failure messages and in the test list.
void PrintTo(const TitleCodeCase& c, std::ostream* out) {
    *out << c.name;
}

class TitleCodes : public ControllerTest, public ::testing::WithParamInterface<TitleCodeCase> {};

TEST_P(TitleCodes, ScheduleAndRunAfterTheirDelay) {
    const TitleCodeCase& c = GetParam();
    controller.Dispatch(test::CommandOf(c.code));
    ExpectState(ControllerMode::Switching, c.action, c.ticks);
    // One tick before the end the mode is still Switching; the action runs on the tick that takes
    // the countdown from 1 to 0.
    Ticks(c.ticks - 1);
    EXPECT_EQ(controller.Mode(), ControllerMode::Switching);
    EXPECT_EQ(controller.Countdown(), 1);
    Ticks(1);
    ExpectState(c.after, PendingAction::None, 0);
}

// The names given by the last argument become part of the test names, so each must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Delays, TitleCodes,
    ::testing::Values(
        TitleCodeCase{50, PendingAction::StartGame, 10, ControllerMode::Playing, "Start"},
        TitleCodeCase{54, PendingAction::StartGame, 10, ControllerMode::Playing, "Start5"},
        TitleCodeCase{10, PendingAction::RefreshTitle, 4, ControllerMode::Title, "Raise"},
        TitleCodeCase{11, PendingAction::RefreshTitle, 4, ControllerMode::Title, "Lower"},
        TitleCodeCase{14, PendingAction::ShowRecords, 6, ControllerMode::Records, "Records"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ControllerTest, StartSetsTheLevelAndMakesThePlayScreenCurrent) {
    controller.Dispatch(Command::Start(3));
    // The level is set as soon as the command is dispatched, ten ticks before the play screen
    // appears.
    EXPECT_EQ(controller.Game().Level(), 3);
    EXPECT_EQ(controller.CurrentScene(), &controller.Title());  // title stays during the switch
    Ticks(10);
    EXPECT_EQ(controller.CurrentScene(), &controller.Game());
    EXPECT_FALSE(controller.Game().Valid());  // repainted whole at the next render
}

TEST_F(ControllerTest, StartCodeAboveTheLastLevelKeepsTheFormerLevel) {
    // Level 2 is set first so that a kept level can't be mistaken for 0.
    TestAccess::GameOf(controller).SetLevel(2);
    controller.Dispatch(Command::Start(7));
    // Only the level is refused; the start itself still goes ahead.
    EXPECT_EQ(controller.Game().Level(), 2);
    ExpectState(ControllerMode::Switching, PendingAction::StartGame, 10);
}

TEST_F(ControllerTest, EnterActsAsAClickOnStart) {
    controller.KeyCommand(CommandCode::Enter);
    ExpectState(ControllerMode::Switching, PendingAction::StartGame, 10);
    EXPECT_EQ(controller.Game().Level(), 0);
}

TEST_F(ControllerTest, WaitingModesIgnoreClicksAndKeys) {
    controller.Click(175, 305);
    Ticks(3);
    ExpectState(ControllerMode::Switching, PendingAction::StartGame, 7);
    // Had one of these three been accepted, the countdown would have begun again at 10, or at 6
    // for Records, instead of standing at 7.
    controller.Click(175, 305);
    controller.KeyCommand(CommandCode::Enter);
    controller.Dispatch(CommandCode::Records);
    ExpectState(ControllerMode::Switching, PendingAction::StartGame, 7);
}

TEST_F(ControllerTest, KeysWithoutMeaningDoNothingOnTheTitle) {
    // 14 opens the records when dispatched, but means nothing as a key.
    for (int code : {0, 21, 22, 26, 15, 14}) controller.KeyCommand(test::As<CommandCode>(code));
    ExpectState(ControllerMode::Title, PendingAction::None, 0);
}

TEST_F(ControllerTest, RecordsScreenGoesBackAfterSixTicks) {
    controller.Dispatch(CommandCode::Records);
    Ticks(6);
    ASSERT_EQ(controller.Mode(), ControllerMode::Records);
    EXPECT_EQ(controller.CurrentScene(), &controller.Records());
    controller.KeyCommand(CommandCode::Enter);  // no key does anything here
    controller.KeyCommand(CommandCode::ScrollUp);
    ExpectState(ControllerMode::Records, PendingAction::None, 0);
    // A click at this spot starts the way back. The wait has a mode of its own, LeavingRecords,
    // rather than Switching.
    controller.Click(500, 465);
    ExpectState(ControllerMode::LeavingRecords, PendingAction::ReturnToTitle, 6);
    controller.Click(500, 465);  // a second click while leaving changes nothing
    ExpectState(ControllerMode::LeavingRecords, PendingAction::ReturnToTitle, 6);
    Ticks(6);
    ExpectState(ControllerMode::Title, PendingAction::None, 0);
    EXPECT_EQ(controller.CurrentScene(), &controller.Title());
    EXPECT_FALSE(controller.Title().Valid());
}

TEST_F(ControllerTest, PlayingPassesOnlyNumberCodesFromDispatch) {
    controller.Dispatch(Command::Start(0));
    Ticks(10);
    ASSERT_EQ(controller.Mode(), ControllerMode::Playing);
    // On the title, dispatching Records or pressing Enter schedules an action; while playing
    // neither does.
    controller.Dispatch(CommandCode::Enter);
    controller.Dispatch(CommandCode::Records);
    controller.KeyCommand(CommandCode::Enter);
    ExpectState(ControllerMode::Playing, PendingAction::None, 0);
    EXPECT_EQ(controller.CurrentScene(), &controller.Game());
}

TEST_F(ControllerTest, ANewScheduleReplacesThePendingOne) {
    controller.Dispatch(CommandCode::Records);
    Ticks(2);
    // Without this the waiting mode would ignore the second command.
    TestAccess::Mode(controller) = ControllerMode::Title;  // as if input were open again
    controller.Dispatch(CommandCode::RaiseLevel);
    // The first schedule has four of its six ticks left, the same as the new countdown, so the
    // number alone proves nothing. The pending action and the final mode, Title and not Records,
    // show that the first was dropped.
    ExpectState(ControllerMode::Switching, PendingAction::RefreshTitle, 4);
    Ticks(4);
    ExpectState(ControllerMode::Title, PendingAction::None, 0);
    EXPECT_EQ(controller.CurrentScene(), &controller.Title());
}

}  // namespace
}  // namespace kopa
