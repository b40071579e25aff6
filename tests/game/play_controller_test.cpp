#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "play/scene_result.h"
#include "progress/save_checks.h"
#include "scene/command_code.h"
#include "support/lock_holder.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;

// Whole games through the controller. Every draw is 0, so level 0 always has
// the same track: 5 lands on an advance square that pushes 3 on, 6 from there
// on another, 5 then reaches a plain square and 6 the goal (a total of 40);
// 4 after the first 5 stops on a knock-out square.
class PlayController : public ::testing::Test {
  protected:
    // Members are initialised in the order of their declarations, not of this list: the controller
    // must stay declared below random and path, and path below dir.
    PlayController()
        : dir("kopa-play"), path((dir / "brb.dat").string()), controller(random, path) {}

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // A tick with something to tell the player (a save) only where a test
    // allows it.
    void Tick() {
        if (!controller.Tick()) {
            ASSERT_TRUE(allowTold) << "a save failed";
            ++told;
        }
        ++ticks;
    }
    // START by the Enter key; the play screen comes 10 ticks later.
    void StartWithEnter() {
        controller.KeyCommand(CommandCode::Enter);
        ASSERT_EQ(controller.Mode(), ControllerMode::Switching);
        Ticks(9);
        ASSERT_EQ(controller.CurrentScene(), &controller.Title());
        Tick();
        ASSERT_EQ(controller.CurrentScene(), &controller.Game());
        ASSERT_EQ(controller.Mode(), ControllerMode::Playing);
    }
    bool ChoiceOpen() {
        const GameScene& game = controller.Game();
        return !game.Track().Moving() && game.Clock().TakesChoice();
    }
    // Plays the numbers by key, each as soon as it is open, and runs on
    // until the game has ended. Returns the tick in which it ended, or 0.
    int Play(const std::vector<int>& numbers) {
        for (int n : numbers) {
            for (int i = 0; i < 1000 && !ChoiceOpen() && !Ended(); ++i) Tick();
            if (Ended()) return endedAt;
            controller.KeyCommand(NumberCode(n));
        }
        for (int i = 0; i < 1000 && !Ended(); ++i) Tick();
        return endedAt;
    }
    bool Ended() {
        if (endedAt == 0 && controller.Mode() == ControllerMode::GameEnded) endedAt = ticks;
        return endedAt != 0;
    }
    std::string Message(int n) { return DecodeCaption(captions::StatusMessages[n - 1]); }

    test::ScriptedRandom random;
    test::TempDir dir;
    std::string path;
    GameController controller;
    int ticks = 0;
    int endedAt = 0;
    bool allowTold = false;
    int told = 0;
};

TEST_F(PlayController, StartShowsAFreshGameThatIsUpdatedAtOnce) {
    StartWithEnter();
    const GameScene& game = controller.Game();
    EXPECT_EQ(game.Level(), 0);
    EXPECT_EQ(game.Clock().State(), ClockState::Opening);
    EXPECT_EQ(game.Clock().Remaining(), 99) << "the tick that starts the game updates it";
    EXPECT_EQ(game.Track().Total(), 30);
    EXPECT_FALSE(game.Valid()) << "the play screen is painted afresh";
}

TEST_F(PlayController, ClickedAndKeyedChoicesReachTheGame) {
    StartWithEnter();
    // x is 82 + 160 + 10 = 252. Boxes are 40 apart, so this is the fifth, which IsLit() counts as
    // 4.
    controller.Click(82 + 4 * 40 + 10, 120);  // box 5
    EXPECT_TRUE(controller.Game().Pad().IsLit(4));
    EXPECT_EQ(controller.Game().Clock().State(), ClockState::Chosen);
    controller.Click(82 + 10, 120);  // refused while the gauge is red
    controller.KeyCommand(CommandCode::Number3);
    // Two refusals, one by click and one by key, at a point each. The scrolling below is no choice
    // and costs nothing.
    EXPECT_EQ(controller.Game().Clock().ScoreAdjust(), -2);
    controller.KeyCommand(CommandCode::ScrollDown);
    Ticks(40);
    EXPECT_EQ(controller.Game().Track().ScrollOffset(), 70);
    EXPECT_EQ(controller.Game().Clock().ScoreAdjust(), -2);
}

struct EndingCase {
    const char* name;
    std::vector<int> numbers;
    int message;
    bool cleared;
};

// Cases print as their names, in failure messages and in the test list.
void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.name;
}

class GameEnding : public PlayController, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(GameEnding, ShowsItsMessageAndReturnsToTheTitleSixtyTicksLater) {
    const EndingCase& c = GetParam();
    StartWithEnter();
    // Play() stops on the very tick that ends the game, so the 59 ticks below and the single one
    // after them make exactly sixty.
    const int ended = Play(c.numbers);
    ASSERT_NE(ended, 0);
    EXPECT_EQ(controller.Game().Panel().Text(), Message(c.message));
    EXPECT_EQ(controller.Mode(), ControllerMode::GameEnded);

    // No more choices while the game screen stays on view.
    const int x = controller.Game().Track().PlayerPiece().X();
    const int y = controller.Game().Track().PlayerPiece().Y();
    controller.KeyCommand(CommandCode::Number2);
    controller.Click(100, 120);
    Ticks(59);
    EXPECT_EQ(controller.CurrentScene(), &controller.Game());
    EXPECT_EQ(controller.Game().Track().PlayerPiece().X(), x);
    EXPECT_EQ(controller.Game().Track().PlayerPiece().Y(), y);
    EXPECT_EQ(controller.Game().Panel().Text(), Message(c.message));
    Tick();
    EXPECT_EQ(controller.CurrentScene(), &controller.Title());
    EXPECT_EQ(controller.Mode(), ControllerMode::Title);

    if (c.cleared) {
        EXPECT_EQ(controller.Title().ClearedLevels(), 1);
        EXPECT_EQ(controller.Title().Selector().MaxLevel(), 1) << "level 2 is open now";
        EXPECT_EQ(controller.Records().Best(0), 40);
        EXPECT_TRUE(fs::exists(path)) << "the progress is saved";
    } else {
        EXPECT_EQ(controller.Title().ClearedLevels(), 0);
        EXPECT_EQ(controller.Title().Selector().MaxLevel(), 0);
        EXPECT_EQ(controller.Records().Best(0), -1);
        EXPECT_FALSE(fs::exists(path)) << "a lost game saves nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(PlayController, GameEnding,
                         ::testing::Values(EndingCase{"Goal", {5, 6, 5, 6}, 2, true},
                                           EndingCase{"KnockOut", {5, 4}, 5, false},
                                           EndingCase{"PastTheGoal", {5, 6, 6, 6}, 3, false},
                                           EndingCase{"OutOfTime", {5, 6}, 4, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayController, SlowFirstChoiceAndRefusalsLowerTheRecordedScore) {
    StartWithEnter();
    // The opening clock runs out twice, at 101 ticks a time, and each run costs 2 points. The
    // first 5 is then accepted and the second refused for 1 point, so the record is 40 - 1 - 4 =
    // 35.
    Ticks(2 * 101);
    controller.KeyCommand(CommandCode::Number5);
    controller.KeyCommand(CommandCode::Number5);
    ASSERT_NE(Play({6, 5, 6}), 0);
    EXPECT_EQ(controller.Game().Panel().Text(), Message(2));
    EXPECT_EQ(controller.Records().Best(0), 40 - 1 - 2 * 2);
}

TEST_F(PlayController, ClearingALevelLetsTheNextBeStarted) {
    StartWithEnter();
    ASSERT_NE(Play({5, 6, 5, 6}), 0);
    Ticks(60);
    ASSERT_EQ(controller.Mode(), ControllerMode::Title);
    controller.KeyCommand(CommandCode::ScrollUp);  // the level selector's raise arrow
    // Raising the level starts a countdown of four ticks in which input is ignored; an Enter sent
    // sooner would be lost.
    Ticks(4);
    ASSERT_EQ(controller.Title().Selector().SelectedLevel(), 1);
    StartWithEnter();
    EXPECT_EQ(controller.Game().Level(), 1);
    EXPECT_EQ(controller.Game().Track().Rows(), 7);
    EXPECT_EQ(controller.Game().Clock().Length(), 80);
    // The new game takes choices.
    Ticks(1);
    controller.KeyCommand(CommandCode::Number1);
    EXPECT_TRUE(controller.Game().Pad().IsLit(0));
}

// A clear while another copy holds the lock: told once, the game goes on
// and stays awake while the save waits, and the save lands, merged, within
// a few ticks of the lock going.
TEST_F(PlayController, AClearWhileAnotherCopyHoldsTheLockIsSavedOnceItGoes) {
    ASSERT_EQ(controller.LoadProgress(), ProgressFile::LoadResult::WroteDefaults);
    test::LockHolder holder([&] { return test::TakeCopysLock(path.c_str()); });
    allowTold = true;
    StartWithEnter();
    const int ended = Play({5, 6, 5, 6});
    Ticks(80);
    const ProgressFile::SaveResult deferred = controller.SaveFailure();
    const bool waited = controller.UnsavedProgress();
    const bool restedMeanwhile = controller.AtRest();
    ProgressCodec::Values during;
    const bool soundDuring = test::Holds(path, during);
    holder.Release();
    ASSERT_TRUE(holder.Held()) << "the lock could not be taken";
    ASSERT_NE(ended, 0);
    EXPECT_EQ(told, 1) << "told the player other than once";
    EXPECT_TRUE(deferred.deferred()) << deferred.error.message();
    EXPECT_TRUE(waited);
    EXPECT_FALSE(restedMeanwhile) << "the game slept with its progress unsaved";
    ASSERT_TRUE(soundDuring);
    EXPECT_EQ(during.record.clearedLevels, 0) << "written while another copy held the lock";
    EXPECT_EQ(controller.Mode(), ControllerMode::Title);

    Ticks(GameController::RetryTicks);
    EXPECT_FALSE(controller.UnsavedProgress());
    EXPECT_TRUE(controller.AtRest());
    EXPECT_EQ(told, 1);
    ProgressCodec::Values now;
    ASSERT_TRUE(test::Holds(path, now));
    EXPECT_TRUE(test::SameValues(now, test::MakeValues(1, {40}))) << test::Show(now);
}

TEST_F(PlayController, ASecondGameStartsAfresh) {
    StartWithEnter();
    ASSERT_NE(Play({5, 4}), 0);
    Ticks(60);
    // Left set, it would make Ended() true at once, and Play() would return the first game's tick
    // without sending a key.
    endedAt = 0;
    StartWithEnter();
    EXPECT_EQ(controller.Game().Panel().Text(), "");
    EXPECT_EQ(controller.Game().Track().Total(), 30);
    EXPECT_TRUE(controller.Game().Clock().Running());
    ASSERT_NE(Play({5, 6, 5, 6}), 0);
    EXPECT_EQ(controller.Game().Panel().Text(), Message(2));
    EXPECT_EQ(controller.Records().Best(0), 40);
}

}  // namespace
}  // namespace kopa
