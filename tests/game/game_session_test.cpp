// The session as a front end uses it, on a clock the test moves: which ticks
// run when, what a key and a click in device pixels reach, what the report
// says about the picture and the progress.
#include "game/game_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "progress/progress_codec.h"
#include "scene/command_code.h"
#include "scene/key_table.h"
#include "support/file_bytes.h"
#include "support/lock_holder.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "title/title_scene.h"

namespace kopa {
namespace {

using Progress = GameSession::Progress;
using Notice = GameSession::Notice;

// The words the player is told, with "P" for the file and "R" for the reason.
const std::string FailedWords = "P を保存できませんでした: R";
const std::string DeferredWords =
    "P を保存できませんでした: ほかのルルポが保存中です。終わりしだい保存します";
const std::string QuitWords =
    "P を保存できませんでした: ほかのルルポの保存が終わらないため、最後の進行状況を保存せずに終了"
    "します";

// Every draw is 0: level 0 always has the same track, on which 5, 6, 5, 6
// clears the level with 40 points.
class SessionTest : public ::testing::Test {
  protected:
    explicit SessionTest(int quarters = 4)
        : dir("kopa-session"), path((dir / "brb.dat").string()), session(random, path, quarters) {}

    ControllerMode Mode() { return session.Controller().Mode(); }
    // The number `n` as soon as the piece stands and the clock takes a
    // choice, the clock moved on 50 ms at a time until then.
    void Choose(int n, double& now) {
        for (int i = 0; i < 1000; ++i) {
            const GameScene& game = session.Controller().Game();
            if (!game.Track().Moving() && game.Clock().TakesChoice()) break;
            const GameSession::Report& report = session.Advance(now += 50);
            ticks += report.ticks;
            ASSERT_EQ(report.progress, Progress::Unchanged);
        }
        session.Key(NumberCode(n), now);
    }
    // Enter on the title screen at `now`; the play screen comes ten ticks on.
    void StartGame(double now) {
        session.Key(KeyTable::ForNamedKey(KeyTable::NamedKey::Enter), now);
        ASSERT_EQ(session.Advance(now + 10 * 50).ticks, 10);
        ASSERT_EQ(Mode(), ControllerMode::Playing);
    }

    test::ScriptedRandom random;
    test::TempDir dir;
    std::string path;
    GameSession session;
    int ticks = 0;
};

TEST_F(SessionTest, TheTitleAtRestWaitsForAnInputAndDelaysCountFromIt) {
    EXPECT_EQ(session.Start(1000), ProgressFile::LoadResult::WroteDefaults);
    EXPECT_EQ(session.NextDue(), std::nullopt) << "the title at rest";
    EXPECT_EQ(session.Advance(60000).ticks, 0) << "nothing is made up at rest";

    // Enter at 61000: the play screen comes at the tenth tick from then, each
    // tick at its own 50 ms step of the clock, however late it is asked for.
    session.Key(CommandCode::Enter, 61000);
    EXPECT_EQ(session.NextDue(), 61050.0);
    struct Step {
        double now;
        int ticks;
        ControllerMode mode;
    };
    const Step steps[] = {
        {61049.9, 0, ControllerMode::Switching}, {61050, 1, ControllerMode::Switching},
        {61099, 0, ControllerMode::Switching},   {61300, 5, ControllerMode::Switching},
        {61480, 3, ControllerMode::Switching},   {61500, 1, ControllerMode::Playing},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(session.Advance(step.now).ticks, step.ticks) << "at " << step.now;
        EXPECT_EQ(Mode(), step.mode) << "at " << step.now;
    }
    EXPECT_EQ(session.NextDue(), 61550.0) << "in play the clock goes on";

    // A key the game does not use wakes a game at rest for one tick only.
    GameSession idle(random, (dir / "idle.dat").string(), 4);
    idle.Start(0);
    idle.Key(KeyTable::ForLetter('a'), 500);
    EXPECT_EQ(idle.NextDue(), 550.0);
    EXPECT_EQ(idle.Advance(5000).ticks, 1);
    EXPECT_EQ(idle.NextDue(), std::nullopt);
}

// A front end that stood still runs at most the cap at once, and the ticks
// beyond it are not made up: the game is as far on as one ticked that many
// times, and its clock goes on from the new time.
TEST_F(SessionTest, AFrontEndThatStoodStillRunsNoBurst) {
    GameController lockstep(random, (dir / "lockstep.dat").string());
    session.Start(0);
    StartGame(0);
    lockstep.KeyCommand(CommandCode::Enter);
    for (int i = 0; i < 10; ++i) lockstep.Tick();
    // The first choice, then nothing: a beat of level 0 lasts 101 ticks.
    session.Key(CommandCode::Number5, 500);
    lockstep.KeyCommand(CommandCode::Number5);

    const struct {
        double now;
        int ticks;
    } stalls[] = {{500 + 10 * 50, 10},
                  {500 + 10 * 50 + 30000, GameSession::MaxTicksAtOnce},
                  {500 + 11 * 50 + 30000, 1},
                  {500 + 11 * 50 + 30000 + 1549, 30}};
    for (const auto& stall : stalls) {
        const GameSession::Report& report = session.Advance(stall.now);
        EXPECT_EQ(report.ticks, stall.ticks) << "at " << stall.now;
        for (int i = 0; i < stall.ticks; ++i) lockstep.Tick();
        EXPECT_EQ(session.Controller().Game().Clock().Remaining(),
                  lockstep.Game().Clock().Remaining())
            << "at " << stall.now;
        EXPECT_EQ(session.Controller().Game().Track().PlayerPiece().Y(),
                  lockstep.Game().Track().PlayerPiece().Y());
    }
    // The last stall ran 30 of 30.98 steps: the clock keeps its phase.
    EXPECT_EQ(session.NextDue(), 500 + 11 * 50 + 30000 + 30 * 50 + 50.0);
    EXPECT_EQ(Mode(), ControllerMode::Playing) << "no beat was drained";
}

// Which logical pixel a press lands on, at scales 1 and 2: the START button
// takes presses strictly inside its rectangle, so a device pixel one short
// of its edge misses and the next one hits.
struct PressCase {
    int quarters;
    int x;
    int y;
    bool starts;
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << "quarters " << c.quarters << " at (" << c.x << ", " << c.y << ")";
}

class PressTest : public ::testing::WithParamInterface<PressCase>, public SessionTest {
  protected:
    PressTest() : SessionTest(GetParam().quarters) {}
};

constexpr Rect Start = TitleScene::StartRect;

TEST_P(PressTest, LandsOnTheGamePixelThatHoldsTheDevicePixel) {
    const PressCase& c = GetParam();
    session.Start(0);
    session.Click(c.x, c.y, 100);
    EXPECT_EQ(Mode(), c.starts ? ControllerMode::Switching : ControllerMode::Title);
    EXPECT_EQ(session.NextDue(), 150.0) << "any press wakes the clock";
}

INSTANTIATE_TEST_SUITE_P(
    Session, PressTest,
    ::testing::Values(PressCase{4, Start.left, Start.top + 5, false},
                      PressCase{4, Start.left + 1, Start.top + 5, true},
                      PressCase{4, Start.right - 1, Start.bottom - 1, true},
                      PressCase{4, Start.right, Start.bottom - 1, false},
                      // Device pixels 2l and 2l + 1 both are logical pixel l.
                      PressCase{8, 2 * Start.left + 1, 2 * Start.top + 10, false},
                      PressCase{8, 2 * Start.left + 2, 2 * Start.top + 10, true},
                      PressCase{8, 2 * Start.right - 1, 2 * Start.bottom - 1, true},
                      PressCase{8, 2 * Start.right, 2 * Start.bottom - 1, false},
                      PressCase{8, 2 * Start.left + 10, 2 * Start.top + 1, false},
                      PressCase{8, 2 * Start.left + 10, 2 * Start.top + 2, true}));

// A cleared game is saved in the tick that ends it, and the report says so
// once; the file then holds the level and its score.
TEST_F(SessionTest, TheReportTellsTheSaveOfAClearedGame) {
    session.Start(0);
    StartGame(0);
    double now = 500;
    int saved = 0;
    int savedAt = 0;
    ticks = 10;
    for (int n : {5, 6, 5, 6}) Choose(n, now);
    while (Mode() != ControllerMode::Title) {
        now += 50;
        const GameSession::Report& report = session.Advance(now);
        ticks += report.ticks;
        if (report.progress == Progress::Saved) {
            ++saved;
            savedAt = ticks;
            EXPECT_EQ(Mode(), ControllerMode::GameEnded) << "saved in the tick of the end";
        }
        ASSERT_NE(report.progress, Progress::Failed);
        ASSERT_LT(ticks, 3000);
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(ticks - savedAt, 60) << "the title comes 60 ticks after the save";
    const test::Bytes bytes = test::ReadBytes(path);
    const ProgressCodec::Decoded file = ProgressCodec::Decode(bytes.data(), bytes.size());
    ASSERT_EQ(file.verdict, ProgressCodec::Verdict::Sound);
    EXPECT_EQ(file.values.record.clearedLevels, 1);
    EXPECT_EQ(file.values.best[0], 40);
}

// A save that fails says which file and why, and leaves that tick's picture
// to the next tick; the game goes on.
TEST(SessionSave, AFailedSaveIsReportedAndThePictureFollows) {
    test::ScriptedRandom random;
    test::TempDir dir("kopa-session-fail");
    const std::string path = (dir / "gone" / "brb.dat").string();
    GameSession session(random, path, 4);
    EXPECT_EQ(session.Start(0), ProgressFile::LoadResult::SaveFailed);
    EXPECT_TRUE(session.Last().drawn.empty()) << "nothing to show yet";
    EXPECT_EQ(session.NextDue(), 50.0) << "the next tick draws the first picture";
    const GameSession::Report& first = session.Tick();
    EXPECT_TRUE(first.whole) << "the first tick shows the first picture";
    // Cleared by hand: the tick that ends the game saves, and fails.
    session.Key(CommandCode::Enter);
    for (int i = 0; i < 10; ++i) session.Tick();
    for (int n : {5, 6, 5, 6}) {
        for (int i = 0; i < 500; ++i) {
            const GameScene& game = session.Controller().Game();
            if (!game.Track().Moving() && game.Clock().TakesChoice()) break;
            session.Tick();
        }
        session.Key(NumberCode(n));
    }
    GameSession::Report failed;
    std::string told;
    for (int i = 0; i < 500 && failed.progress == Progress::Unchanged; ++i) {
        const GameSession::Report& report = session.Tick();
        failed.progress = report.progress;
        failed.path = report.path;
        failed.error = report.error;
        failed.drawn = report.drawn;
        failed.notice = report.notice;
        told = session.SaveText("P", "R");
    }
    ASSERT_EQ(failed.progress, Progress::Failed);
    EXPECT_EQ(failed.notice, Notice::SaveFailed);
    EXPECT_EQ(told, FailedWords);
    EXPECT_EQ(failed.path, path);
    EXPECT_TRUE(failed.error);
    EXPECT_TRUE(failed.drawn.empty());
    EXPECT_FALSE(session.Tick().drawn.empty()) << "the next tick shows the end";
    EXPECT_EQ(session.Last().progress, Progress::Unchanged);
    EXPECT_EQ(session.Last().notice, Notice::None);
    EXPECT_EQ(session.SaveText("P", "R"), "");
}

// A deferred save is told as it begins to wait, not at each try while it
// waits nor when it is written at last; a later save that has to wait
// again is told again. A quit that gives up waiting says that the last
// progress is not saved.
TEST_F(SessionTest, TellsADeferralAsItBeginsEachTimeAndAQuitThatGivesUp) {
    session.Start(0);
    double now = 0;
    std::vector<std::string> told;
    const auto advance = [&] {
        const GameSession::Report& report = session.Advance(now += 50);
        if (report.notice != Notice::None) told.push_back(session.SaveText("P", "R"));
        return report.progress;
    };
    // Level 0 to its clear and back on the title, then a while on.
    const auto clear = [&] {
        StartGame(now);
        now += 500;
        for (int n : {5, 6, 5, 6}) Choose(n, now);
        for (int i = 0; i < 3000 && Mode() != ControllerMode::Title; ++i) advance();
        ASSERT_EQ(Mode(), ControllerMode::Title);
        for (int i = 0; i < 4 * GameController::RetryTicks; ++i) advance();
    };
    auto other =
        std::make_unique<test::LockHolder>([&] { return test::TakeCopysLock(path.c_str()); });
    ASSERT_TRUE(other->Held());
    ASSERT_NO_FATAL_FAILURE(clear());
    EXPECT_EQ(told, std::vector<std::string>{DeferredWords}) << "once, for all its tries";
    ASSERT_TRUE(session.UnsavedProgress());
    other.reset();
    bool saved = false;
    for (int i = 0; i < 2 * GameController::RetryTicks; ++i) saved |= advance() == Progress::Saved;
    EXPECT_TRUE(saved);
    EXPECT_EQ(told.size(), 1u) << "the save written at last is not told";

    other = std::make_unique<test::LockHolder>([&] { return test::TakeCopysLock(path.c_str()); });
    ASSERT_TRUE(other->Held());
    ASSERT_NO_FATAL_FAILURE(clear());
    EXPECT_EQ(told, (std::vector<std::string>{DeferredWords, DeferredWords}));
    const GameSession::Report& quit = session.SaveBeforeQuit(now, [&] { return now += 50; });
    EXPECT_EQ(quit.notice, Notice::QuitUnsaved);
    EXPECT_EQ(session.SaveText("P", "R"), QuitWords);
}

TEST_F(SessionTest, ProgressFromElsewhereIsShownOnceTheScreensAreAtRest) {
    session.Start(0);
    StartGame(0);
    ProgressCodec::Values more;
    more.record.clearedLevels = 3;
    more.best[2] = 17;
    test::ScriptedRandom filler;
    ASSERT_TRUE(ProgressFile::Save(more, filler, path).ok());
    EXPECT_TRUE(session.ProgressChanged().drawn.empty()) << "in play: later";
    EXPECT_EQ(session.Controller().Title().ClearedLevels(), 0);
    // A knock-out ends the game; the title comes at rest and shows it.
    double now = 500;
    Choose(5, now);
    Choose(4, now);
    for (int i = 0; i < 400 && !session.AtRest(); ++i) session.Advance(now += 50);
    ASSERT_TRUE(session.AtRest());
    EXPECT_EQ(session.Controller().Title().ClearedLevels(), 3);
    EXPECT_EQ(session.Controller().Records().Best(2), 17);

    // At rest it is shown at once, drawn whole.
    more.record.clearedLevels = 4;
    ASSERT_TRUE(ProgressFile::Save(more, filler, path).ok());
    EXPECT_TRUE(session.ProgressChanged().whole);
    EXPECT_EQ(session.Controller().Title().ClearedLevels(), 4);
}

TEST_F(SessionTest, ReopenStartsAgainOnTheTitleWithTheFile) {
    session.Start(0);
    StartGame(0);
    test::ScriptedRandom filler;
    ProgressCodec::Values values;
    values.record.clearedLevels = 2;
    ASSERT_TRUE(ProgressFile::Save(values, filler, path).ok());
    const GameSession::Report& report = session.Reopen(900);
    EXPECT_TRUE(report.whole);
    EXPECT_EQ(Mode(), ControllerMode::Title);
    EXPECT_EQ(session.Controller().Title().ClearedLevels(), 2);
    EXPECT_EQ(session.NextDue(), std::nullopt);
}

// The page's ways with progress, through the session: a record from
// another tab, a file picked and a file to keep.
TEST_F(SessionTest, StoredRecordsAndPickedFilesGoThroughTheProgressRules) {
    session.Start(0);
    test::ScriptedRandom filler;
    const auto file = [&](int cleared, int best0) {
        ProgressCodec::Values values;
        values.record.clearedLevels = cleared;
        values.best[0] = best0;
        const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, filler);
        return test::Bytes(bytes.begin(), bytes.end());
    };
    EXPECT_TRUE(session.TakeStored(file(2, 30)));
    EXPECT_EQ(session.Controller().Title().ClearedLevels(), 2) << "at rest: shown at once";
    EXPECT_TRUE(session.Last().whole);
    EXPECT_FALSE(session.TakeStored(file(1, 20))) << "less is never taken";
    EXPECT_EQ(session.Export(), session.Record());

    StartGame(0);
    const ProgressExchange::PickPlan lower = session.PlanPick(file(1, 40));
    EXPECT_TRUE(lower.askLower);
    EXPECT_TRUE(lower.askEndGame) << "a game is under way";
    test::Bytes damaged = file(5, 50);
    damaged[20] ^= 1;
    EXPECT_TRUE(session.PlanPick(damaged).refuse);
    EXPECT_EQ(session.Import(damaged), ProgressCodec::Verdict::CheckFailed);
    EXPECT_EQ(Mode(), ControllerMode::Playing) << "a damaged file changes nothing";

    const test::Bytes picked = file(1, 40);
    EXPECT_EQ(session.Import(picked, 700), ProgressCodec::Verdict::Sound);
    EXPECT_TRUE(session.Last().whole);
    EXPECT_EQ(Mode(), ControllerMode::Title);
    EXPECT_EQ(session.Controller().Title().ClearedLevels(), 1) << "lowered, as asked";
    EXPECT_EQ(session.Controller().Records().Best(0), 40);
    EXPECT_EQ(test::ReadBytes(path), picked);
}

// The whole picture anew at another scale; the same scale draws nothing.
TEST_F(SessionTest, RescaleDrawsTheWholePictureAtTheNewScale) {
    session.Start(0);
    StartGame(0);
    EXPECT_TRUE(session.Rescale(4).drawn.empty());
    const GameSession::Report& report = session.Rescale(8);
    EXPECT_TRUE(report.whole);
    EXPECT_EQ(session.Quarters(), 8);
    EXPECT_EQ(session.PixelWidth(), 2 * Surface::Width);
    // The picture is that of a controller at the same moment drawn on a
    // fresh surface of scale 2.
    PixelSurface fresh(8);
    session.Controller().RenderAnew(fresh);
    const std::size_t visible = static_cast<std::size_t>(fresh.PixelWidth()) * 2 * 550;
    EXPECT_TRUE(std::equal(fresh.Pixels(), fresh.Pixels() + visible, session.Pixels()));
}

TEST(SessionStep, IsTheRatiosNearestAtMostTheLargestAllowed) {
    struct Case {
        double ratio;
        int largest;  // 0: none set
        int quarters;
    };
    const std::vector<Case> cases = {
        {1, 0, 4},   {1.25, 0, 5},  {1.5, 0, 6},    {2, 0, 8},    {1.1, 0, 4},
        {1.2, 0, 5}, {1.125, 0, 4}, {2.625, 0, 10}, {4, 0, 16},   {6, 0, 16},
        {0, 0, 4},   {-1, 0, 4},    {0.5, 0, 4},    {2, 6, 6},    {1.5, 6, 6},
        {1.5, 8, 6}, {3, 2, 4},     {3, 40, 12},    {1.75, 5, 5},
    };
    for (const Case& c : cases) {
        test::ScriptedRandom random;
        test::TempDir dir("kopa-step");
        GameSession session(random, (dir / "brb.dat").string(), 4);
        if (c.largest != 0) session.SetLargestQuarters(c.largest);
        EXPECT_EQ(session.QuartersAt(c.ratio), c.quarters)
            << "ratio " << c.ratio << ", largest " << c.largest;
    }
}

TEST_F(SessionTest, FollowsTheRatioOnlyToAnotherStep) {
    session.Start(0);
    StartGame(0);
    // At the step it has, the last call's report stands.
    const GameSession::Report& ticked = session.Tick();
    const std::size_t areas = ticked.drawn.size();
    EXPECT_FALSE(session.FollowRatio(1.1));
    EXPECT_EQ(session.Last().drawn.size(), areas);
    EXPECT_EQ(session.Last().ticks, 1);
    EXPECT_TRUE(session.FollowRatio(1.5));
    EXPECT_EQ(session.Quarters(), 6);
    EXPECT_TRUE(session.Last().whole);
    // A largest step takes effect at the next ratio followed.
    session.SetLargestQuarters(5);
    EXPECT_EQ(session.Quarters(), 6);
    EXPECT_TRUE(session.FollowRatio(1.5));
    EXPECT_EQ(session.Quarters(), 5);
    EXPECT_EQ(session.PixelWidth(), 687);
}

TEST_F(SessionTest, TheBeatRunsWhileATickIsDueAndWakesForChangesFromOutside) {
    EXPECT_FALSE(session.BeatOn()) << "before Start";
    session.Controller().KeyCommand(CommandCode::Enter);
    session.Wake(0);
    EXPECT_FALSE(session.BeatOn()) << "nothing runs before Start";

    test::ScriptedRandom fresh;
    test::TempDir other("kopa-beat");
    GameSession game(fresh, (other / "brb.dat").string(), 4);
    game.Start(0);
    EXPECT_FALSE(game.BeatOn()) << "the title at rest";
    game.Wake(100);
    EXPECT_FALSE(game.BeatOn()) << "a game at rest stays asleep";
    // An input wakes it for a tick at least, after which it rests again.
    game.Key(CommandCode::ScrollDown, 200);
    EXPECT_TRUE(game.BeatOn());
    EXPECT_EQ(game.Tick().ticks, 1);
    EXPECT_FALSE(game.BeatOn());
    // START pressed behind the session's back: the title lowers.
    game.Controller().KeyCommand(CommandCode::Enter);
    EXPECT_FALSE(game.BeatOn());
    game.Wake(1000);
    EXPECT_TRUE(game.BeatOn());
    EXPECT_EQ(game.NextDue(), 1050.0) << "the clock counts from the wake";
    // The play screen comes ten ticks on, its turn clock running.
    EXPECT_EQ(game.Run(10).ticks, 10);
    EXPECT_EQ(game.Controller().Mode(), ControllerMode::Playing);
    EXPECT_TRUE(game.BeatOn());
}

// The pauses after which the other copy's lock goes; 0: it stays.
class QuitTest : public SessionTest, public ::testing::WithParamInterface<int> {};

// A quit while a cleared game's save waits for another copy's: the save is
// tried again after each pause of the front end until the lock goes, and
// given up once five seconds of pauses have passed; a quit with nothing
// unsaved does not pause at all.
TEST_P(QuitTest, WaitsForTheDeferredSaveUntilTheLockGoesOrFiveSeconds) {
    const int freeAfter = GetParam();
    session.Start(0);
    test::LockHolder other([&] { return test::TakeCopysLock(path.c_str()); });
    ASSERT_TRUE(other.Held());
    StartGame(0);
    double now = 500;
    for (int n : {5, 6, 5, 6}) Choose(n, now);
    bool deferred = false;
    for (int i = 0; i < 3000 && !deferred; ++i)
        deferred = session.Advance(now += 50).progress == Progress::Deferred;
    ASSERT_TRUE(deferred);
    ASSERT_TRUE(session.UnsavedProgress());

    const double quitAt = now;
    int pauses = 0;
    const auto pause = [&] {
        if (++pauses == freeAfter) other.Release();
        return now += 50;
    };
    const GameSession::Report& report = session.SaveBeforeQuit(quitAt, pause);
    const test::Bytes bytes = test::ReadBytes(path);
    const ProgressCodec::Decoded file = ProgressCodec::Decode(bytes.data(), bytes.size());
    ASSERT_EQ(file.verdict, ProgressCodec::Verdict::Sound);
    if (freeAfter != 0) {
        EXPECT_EQ(report.progress, Progress::Saved);
        EXPECT_EQ(pauses, freeAfter) << "tried again after every pause";
        EXPECT_FALSE(session.UnsavedProgress());
        EXPECT_EQ(file.values.record.clearedLevels, 1);
        EXPECT_EQ(file.values.best[0], 40);
    } else {
        EXPECT_EQ(report.progress, Progress::Deferred);
        EXPECT_EQ(report.path, path);
        EXPECT_TRUE(session.LastSave().deferred());
        EXPECT_EQ(pauses, 100) << "five seconds of 50 ms pauses";
        EXPECT_EQ(now - quitAt, 5000.0);
        EXPECT_TRUE(session.UnsavedProgress());
        EXPECT_EQ(file.values.record.clearedLevels, 0);
        other.Release();
    }

    // Nothing unsaved (any more): no wait.
    if (freeAfter == 0) {
        ASSERT_EQ(session.SaveBeforeQuit(now, pause).progress, Progress::Saved);
    }
    pauses = 0;
    EXPECT_EQ(session.SaveBeforeQuit(now, pause).progress, Progress::Unchanged);
    EXPECT_EQ(pauses, 0);
}

INSTANTIATE_TEST_SUITE_P(LockGoesAfter, QuitTest, ::testing::Values(1, 3, 0));

}  // namespace
}  // namespace kopa
