/*
 * Plays games on a scene whose random draws are scripted, so the track is known in advance and the
 * expected squares, ticks and scores can be worked out by hand. The fixture counts its ticks,
 * gives choices as they fall due and turns the piece's pixel position back into a cell. The tests
 * move time by calling Update(), while Command() acts at once between two ticks, so expected times
 * are tick numbers counted from the start of a game. The drawing tests at the end record paint
 * calls as text and check their order and what is repainted.
 */
#include "play/game_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "play/scene_result.h"
#include "scene/command_code.h"
#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/scripted_random.h"
#include "support/test_access.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

// Level 0 with every draw 0 takes event sets 0, 3 and 6. Along the track
// (position: cell) that gives
//   0 start, 3: 3 back 2, 5: 9 advance 3, 9: 5 rest 1, 12: 12 knock-out,
//   14: 14 advance 3, 16: 18 back 1, 18: 16 knock-out, 20: 20 rest 1,
//   24: 24 back 2, 26: 28 knock-out, 28: 26 goal, 29: 25 beyond the goal,
// every other square plain. Beats are 101 ticks; a chosen move takes 20
// ticks (18 for 3 and 6), a push of 3 nine more.
constexpr int Beat = 101;

// Which of the six number boxes are lit, as 0 or 1.
std::vector<int> LitBoxes(const GameScene& scene) {
    std::vector<int> lit;
    for (int i = 0; i < 6; ++i) lit.push_back(scene.Pad().IsLit(i));
    return lit;
}

// The track winds through a grid of five columns: even rows run left to right, odd rows right to
// left. Position 4 is cell 4, position 5 lies directly below it in cell 9, and position 8 is cell
// 6.
const int Cells[30] = {0,  1,  2,  3,  4,  9,  8,  7,  6,  5,  10, 11, 12, 13, 14,
                       19, 18, 17, 16, 15, 20, 21, 22, 23, 24, 29, 28, 27, 26, 25};

// The caller keeps the position within 0 to 29, as the table is read without a range check.
int CellAt(int position) {
    return Cells[position];
}

// Messages are numbered from 1 while the table starts at 0, so n must be at least 1. In the tests
// below, 1 is shown while resting, 2 on reaching the goal, 3 beyond it, 4 when time runs out and 5
// on a knock-out.
std::string MessageText(int n) {
    return DecodeCaption(captions::StatusMessages[n - 1]);
}

// The colour of the gauge's bar as it would be drawn now.
Colour BarColour(const TurnClock& clock) {
    test::RecordingSurface surface;
    // Covering and drawing a copy leaves the scene's own clock as it was, so asking for the colour
    // cannot change what the scene paints next.
    TurnClock copy = clock;
    copy.Cover();  // drawn whole
    copy.Draw(surface, 370, 30);
    unsigned colour = 0;
    // The third recorded call paints the bar. The four %*d skip its edges and %X reads the colour,
    // which gives 0x0000FF for "fill 384 40 460 70 0000FF". Text that does not match leaves 0.
    std::sscanf(surface.calls.at(2).c_str(), "fill %*d %*d %*d %*d %X", &colour);
    return colour;
}

class PlayTest : public ::testing::Test {
  protected:
    // Runs n ticks and returns every result.
    std::vector<SceneResult> Ticks(int n) {
        std::vector<SceneResult> results;
        for (int i = 0; i < n; ++i) results.push_back(Tick());
        return results;
    }
    // The other helpers tick through here too, so the count stays in step with the updates made.
    SceneResult Tick() {
        ++ticks;
        return scene.Update();
    }
    // Runs ticks until the scene takes a choice again (or the game ends);
    // returns the first result other than Continue, or Continue.
    SceneResult TicksUntilDue() {
        // The test comes before the tick, so a choice that is already due costs no time; in the
        // opening this returns without a single tick. The piece must stand still and the clock
        // must be willing. The bound of 1010 ticks turns a choice that never falls due into a
        // failure instead of an endless loop.
        for (int i = 0; i < 10 * Beat; ++i) {
            if (!board().Moving() && clock().TakesChoice()) return SceneResult::Continue;
            const SceneResult r = Tick();
            if (r != SceneResult::Continue) return r;
        }
        ADD_FAILURE() << "no choice fell due";
        return SceneResult::Continue;
    }
    // Plays the numbers one after another, each as soon as it is due, then
    // runs until the game ends. Returns the result that ended it.
    SceneResult Play(const std::vector<int>& numbers) {
        // If the game ends before all the numbers are used, its result is returned at once and the
        // rest are dropped.
        for (int n : numbers) {
            const SceneResult r = TicksUntilDue();
            if (r != SceneResult::Continue) return r;
            scene.Command(NumberCode(n));
        }
        // After the last number no further choice is given, so the game ends either where that
        // move lands or by running out of time, as it does after {5, 6}. Continue comes back only
        // if 1010 ticks bring no end.
        for (int i = 0; i < 10 * Beat; ++i) {
            const SceneResult r = Tick();
            if (r != SceneResult::Continue) return r;
        }
        return SceneResult::Continue;
    }
    // Squares are 70 pixels apart and the piece on the first one is drawn at 30, 30. A piece at x
    // 240, y 100 is in column 3 of row 1, which is cell 1 * 5 + 3 = 8. The divisions round down,
    // so the answer is meant for a piece standing on its square, not one on its way.
    int PieceCell() {
        return (board().PlayerPiece().Y() - 30) / 70 * 5 + (board().PlayerPiece().X() - 30) / 70;
    }
    Colour Bar() { return BarColour(clock()); }
    std::vector<int> Lit() { return LitBoxes(scene); }
    const Board& board() { return scene.Track(); }
    const TurnClock& clock() { return scene.Clock(); }

    // Members are initialised in the order they are declared, so the random source must stay above
    // the scene that is built from it.
    test::ScriptedRandom random;
    GameScene scene{random};
    int ticks = 0;
};

TEST_F(PlayTest, ConstructionLaysOutAFirstTrackAndStartsAGame) {
    // One draw goes to each of the three event sets. The clock is already running although the
    // test never calls StartGame().
    EXPECT_EQ(random.Draws(), 3);
    EXPECT_EQ(scene.Level(), 0);
    EXPECT_EQ(board().Rows(), 6);
    EXPECT_EQ(board().Total(), 30);
    EXPECT_EQ(PieceCell(), 0);
    EXPECT_EQ(clock().State(), ClockState::Opening);
    EXPECT_TRUE(clock().Running());
    EXPECT_EQ(clock().Length(), 100);
    EXPECT_EQ(scene.Panel().Text(), "");
    EXPECT_EQ(Lit(), std::vector<int>(6, 0));
}

TEST_F(PlayTest, EachLevelGetsItsTrackAndItsBeat) {
    struct Case {
        int level;
        int rows;
        int ticks;
    };
    for (const Case& c :
         {Case{0, 6, 100}, Case{1, 7, 80}, Case{2, 8, 70}, Case{3, 9, 60}, Case{4, 10, 54}}) {
        SCOPED_TRACE(c.level);
        scene.SetLevel(c.level);
        scene.StartGame();
        EXPECT_EQ(scene.Level(), c.level);
        EXPECT_EQ(board().Rows(), c.rows);
        EXPECT_EQ(clock().Length(), c.ticks);
        EXPECT_EQ(clock().Remaining(), c.ticks);
        // The cases share one scene, and each leaves an idle beat behind, so the 0 expected below
        // also shows that StartGame() reset the count. The beat ends on the tick after these: tick
        // 101 for a length of 100.
        EXPECT_EQ(Ticks(c.ticks), std::vector<SceneResult>(c.ticks, SceneResult::Continue));
        EXPECT_EQ(clock().IdleBeats(), 0);
        Tick();
        EXPECT_EQ(clock().IdleBeats(), 1) << "a beat is " << c.ticks + 1 << " ticks";
    }
}

TEST_F(PlayTest, LevelsOutsideTheTableKeepTheOneStored) {
    scene.SetLevel(3);
    // 4 is the last level, so 5 is the first value past the table and -1 the last one before it.
    // The next game must still get the 9 rows and 60 ticks of level 3.
    for (int wrong : {7, 5, -1, 50}) scene.SetLevel(wrong);
    EXPECT_EQ(scene.Level(), 3);
    scene.StartGame();
    EXPECT_EQ(board().Rows(), 9);
    EXPECT_EQ(clock().Length(), 60);
}

TEST_F(PlayTest, StartGameClearsWhatTheLastGameLeft) {
    ASSERT_EQ(Play({5, 4}), SceneResult::LostKnockedOut);
    // The game just played leaves no lit box, refusal or idle beat, so these are planted by hand.
    // Without them the checks below would hold even if StartGame() cleared none of the three.
    TestAccess::PadOf(scene).Mark(2, true);
    TestAccess::ClockOf(scene).Penalise();
    TestAccess::IdleBeats(TestAccess::ClockOf(scene)) = 4;
    scene.StartGame();
    EXPECT_EQ(PieceCell(), 0);
    EXPECT_EQ(board().Total(), 30);
    EXPECT_TRUE(clock().Running());
    EXPECT_EQ(clock().State(), ClockState::Opening);
    EXPECT_EQ(clock().ScoreAdjust(), 0);
    EXPECT_EQ(clock().IdleBeats(), 0);
    EXPECT_EQ(scene.Panel().Text(), "");
    EXPECT_EQ(Lit(), std::vector<int>(6, 0));
}

TEST_F(PlayTest, FirstChoiceMayComeAnyTimeButIdleBeatsAreCounted) {
    EXPECT_EQ(Ticks(3 * Beat), std::vector<SceneResult>(3 * Beat, SceneResult::Continue));
    EXPECT_EQ(clock().IdleBeats(), 3);
    EXPECT_EQ(clock().State(), ClockState::Opening);
    EXPECT_EQ(Bar(), 0xFFFFFFu);
    // Idle beats are counted apart from this adjustment, which the refusals change; they show up
    // in FinalAdjustment() instead.
    EXPECT_EQ(clock().ScoreAdjust(), 0);

    scene.Command(CommandCode::Number5);
    EXPECT_EQ(clock().State(), ClockState::Chosen);
    EXPECT_EQ(Bar(), 0x0000FFu);
    EXPECT_EQ(Lit(), (std::vector<int>{0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(board().Moving());

    // Beats after the first choice are not idle.
    TicksUntilDue();
    EXPECT_EQ(PieceCell(), CellAt(8)) << "five to the advance square, pushed three on";
    EXPECT_EQ(clock().IdleBeats(), 3);
}

TEST_F(PlayTest, TheOpeningNeverRunsOutOfTime) {
    const std::vector<SceneResult> results = Ticks(20 * Beat);
    EXPECT_EQ(results, std::vector<SceneResult>(20 * Beat, SceneResult::Continue));
    EXPECT_EQ(clock().IdleBeats(), 20);
    EXPECT_EQ(clock().FinalAdjustment(), -10);
}

// However long the first choice waits, the next choice falls due at the end
// of its beat (or when its move ends, if later) and the game is lost at the
// end of the beat after that.
TEST_F(PlayTest, RunsOutOfTimeAtTheEndOfTheBeatAfterTheFirstChoice) {
    struct Case {
        int wait;    // ticks before the first choice
        int dueAt;   // tick at which the gauge turns yellow
        int lostAt;  // tick of the LostOnTime
    };
    // After a wait of 82 the 20-tick move ends at tick 102, one past the end of the beat, and the
    // choice falls due there. After 100 it falls due at 120, yet the game is still lost at 202: a
    // late start does not move the deadline. A wait of 101 puts the choice in the second beat, and
    // both times move on by a whole beat.
    for (const Case& c :
         {Case{0, Beat, 2 * Beat}, Case{50, Beat, 2 * Beat}, Case{81, Beat, 2 * Beat},
          Case{82, Beat + 1, 2 * Beat}, Case{100, Beat + 19, 2 * Beat},
          Case{101, 2 * Beat, 3 * Beat}, Case{250, 3 * Beat, 4 * Beat}}) {
        SCOPED_TRACE(c.wait);
        scene.StartGame();
        // StartGame() restarts the beat but knows nothing of the fixture's count, which has to
        // start again with it for the times below to hold.
        ticks = 0;
        Ticks(c.wait);
        scene.Command(CommandCode::Number1);  // a plain square, 20 ticks away
        int dueAt = 0;
        int lostAt = 0;
        int endings = 0;
        // The loop runs on long after the loss, to tick 808, so that a second ending would be
        // counted. Zero can stand for "not yet" because the count is at least 1 after a tick.
        while (ticks < 8 * Beat) {
            const SceneResult r = Tick();
            if (dueAt == 0 && clock().State() == ClockState::Due) dueAt = ticks;
            if (r != SceneResult::Continue) {
                ++endings;
                if (lostAt == 0) lostAt = ticks;
                EXPECT_EQ(r, SceneResult::LostOnTime);
            }
        }
        EXPECT_EQ(dueAt, c.dueAt);
        EXPECT_EQ(lostAt, c.lostAt);
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(PieceCell(), CellAt(1));
        EXPECT_EQ(scene.Panel().Text(), MessageText(4));
        EXPECT_FALSE(clock().Running());
        EXPECT_EQ(clock().State(), ClockState::Waiting);
    }
}

TEST_F(PlayTest, MoveThatOutlastsItsBeatTurnsTheGaugeBlackThenYellow) {
    Ticks(95);
    scene.Command(CommandCode::Number1);  // 20 ticks: the move ends at tick 115
    std::vector<Colour> bars;
    // The first colour stored belongs to tick 96, hence the t - 96 below. The gauge is red until
    // the beat ends at 101, black while the piece is still on its way, and yellow from 115, when
    // it arrives.
    for (int t = 96; t <= 2 * Beat; ++t) {
        const SceneResult r = Tick();
        bars.push_back(Bar());
        ASSERT_EQ(r, t < 2 * Beat ? SceneResult::Continue : SceneResult::LostOnTime) << t;
    }
    for (int t = 96; t <= 100; ++t) EXPECT_EQ(bars[t - 96], 0x0000FFu) << t;
    for (int t = 101; t <= 114; ++t) EXPECT_EQ(bars[t - 96], 0x000000u) << t;
    for (int t = 115; t < 2 * Beat; ++t) EXPECT_EQ(bars[t - 96], 0x00FFFFu) << t;
}

TEST_F(PlayTest, ChoiceIsTakenTheMomentAWaitingMoveEnds) {
    Ticks(95);
    scene.Command(CommandCode::Number1);
    // This stops at tick 114, one short of the arrival. The next tick makes the choice due, and
    // the number given before any further tick must be accepted: a refusal would have brought the
    // score adjustment to -1.
    Ticks(114 - 95);
    EXPECT_EQ(clock().State(), ClockState::Waiting);
    Tick();
    EXPECT_EQ(clock().State(), ClockState::Due);
    scene.Command(CommandCode::Number2);
    EXPECT_EQ(clock().State(), ClockState::Chosen);
    EXPECT_EQ(Lit(), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(clock().ScoreAdjust(), 0);
    // Chosen in the beat that ends at 202: due then, lost at 303.
    int lostAt = 0;
    while (lostAt == 0 && ticks < 5 * Beat)
        if (Tick() != SceneResult::Continue) lostAt = ticks;
    EXPECT_EQ(lostAt, 3 * Beat);
    EXPECT_EQ(PieceCell(), CellAt(1)) << "1, then 2 onto the back square and back 2";
}

// A refused choice costs a point and changes nothing else: the same game
// played without it goes exactly the same way.
struct RefusalCase {
    const char* name;
    int setupTicks;  // ticks after the first choice (a 5) before the refusal
    ClockState state;
    Colour bar;
};

// Cases print as their names, in failure messages and in the test list.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedChoice : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedChoice, CostsOnePointAndNothingElse) {
    const RefusalCase& c = GetParam();
    // Each scene gets its own source, so the draws of one cannot use up the script of the other.
    test::ScriptedRandom randomA;
    test::ScriptedRandom randomB;
    GameScene refused(randomA);
    GameScene plain(randomB);
    // 5 onto the advance square and a push of 3; then 1 onto the rest square.
    auto setUp = [&](GameScene& s) {
        // To find the clock waiting, the choice must come late in the beat. Made at tick 95 and
        // followed by 10 ticks, it brings the game to 105, after the beat ended at 101 and before
        // the move ends at 115.
        if (c.state == ClockState::Waiting) {
            for (int i = 0; i < 95; ++i) s.Update();
        }
        s.Command(CommandCode::Number5);
        // Reaching the rest square takes two moves: 5 leads to position 8, and once the next
        // choice is due at tick 101, 1 leads to position 9, where the rest begins at 121. The
        // bounds keep a clock that never gets there from hanging the test; the state check after
        // the set-up then reports it.
        if (c.state == ClockState::Resting) {
            for (int i = 0; i < 2 * Beat && s.Clock().State() != ClockState::Due; ++i) s.Update();
            s.Command(CommandCode::Number1);
            for (int i = 0; i < Beat && s.Clock().State() != ClockState::Resting; ++i) s.Update();
        }
        // In the resting case these ticks count from the start of the rest, so 30 of them lead to
        // tick 151, well inside it.
        for (int i = 0; i < c.setupTicks; ++i) s.Update();
    };
    setUp(refused);
    setUp(plain);
    ASSERT_EQ(refused.Clock().State(), c.state);
    EXPECT_EQ(BarColour(refused.Clock()), c.bar);

    const std::vector<int> litBefore = LitBoxes(refused);
    refused.Command(CommandCode::Number3);
    refused.Command(CommandCode::Number6);
    EXPECT_EQ(refused.Clock().ScoreAdjust(), -2);
    EXPECT_EQ(refused.Clock().State(), c.state);
    EXPECT_EQ(LitBoxes(refused), litBefore);

    // Both scenes advance in step and are compared after each tick, so a failure names the first
    // tick at which they part. The totals must agree too, because the penalty is held by the clock
    // and not by the board.
    for (int t = 0; t < 5 * Beat; ++t) {
        ASSERT_EQ(refused.Update(), plain.Update()) << t;
        ASSERT_EQ(refused.Track().PlayerPiece().X(), plain.Track().PlayerPiece().X()) << t;
        ASSERT_EQ(refused.Track().PlayerPiece().Y(), plain.Track().PlayerPiece().Y()) << t;
        ASSERT_EQ(refused.Track().Total(), plain.Track().Total()) << t;
        ASSERT_EQ(refused.Clock().State(), plain.Clock().State()) << t;
    }
    EXPECT_EQ(refused.Clock().ScoreAdjust(), -2);
    EXPECT_EQ(plain.Clock().ScoreAdjust(), 0);
}

// The move of the first 5 takes 20 + 9 = 29 ticks, so 5 ticks find the piece moving and 50 find it
// at rest with the gauge still red. The function at the end supplies the test name suffixes, which
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    PlayTest, RefusedChoice,
    ::testing::Values(RefusalCase{"RedWhileMoving", 5, ClockState::Chosen, 0x0000FF},
                      RefusalCase{"RedAfterTheMove", 50, ClockState::Chosen, 0x0000FF},
                      RefusalCase{"BlackWhileTheMoveOutlastsTheBeat", 10, ClockState::Waiting,
                                  0x000000},
                      RefusalCase{"LightBlueWhileResting", 30, ClockState::Resting, 0xFF8080}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The rest begins at tick 131. It covers what is left of that beat, up to 202, and one full beat
// more, up to 303. The next choice may then be made until 404, when the game is lost.
TEST_F(PlayTest, RestOfOneTurnEnteredMidBeatEndsAtTheSecondBeatEnd) {
    scene.Command(CommandCode::Number4);  // 4: a plain square
    EXPECT_EQ(TicksUntilDue(), SceneResult::Continue);
    EXPECT_EQ(ticks, Beat);
    Ticks(10);
    scene.Command(CommandCode::Number5);  // 5: the rest square, 20 ticks on
    Ticks(19);
    EXPECT_EQ(clock().State(), ClockState::Chosen);
    EXPECT_EQ(Lit(), (std::vector<int>{0, 0, 0, 0, 1, 0}));
    Tick();
    EXPECT_EQ(ticks, Beat + 30);
    EXPECT_EQ(PieceCell(), CellAt(9));
    EXPECT_EQ(scene.Panel().Text(), MessageText(1));
    EXPECT_EQ(clock().State(), ClockState::Resting);
    EXPECT_EQ(Bar(), 0xFF8080u);
    EXPECT_EQ(Lit(), std::vector<int>(6, 0));
    // The two moves made so far have taken 2 each off the opening 30.
    EXPECT_EQ(board().Total(), 30 - 2 - 2);

    // The rest of this beat and one more.
    while (ticks < 3 * Beat - 1) {
        ASSERT_EQ(Tick(), SceneResult::Continue);
        ASSERT_EQ(clock().State(), ClockState::Resting) << ticks;
        ASSERT_EQ(scene.Panel().Text(), MessageText(1)) << ticks;
    }
    EXPECT_EQ(Tick(), SceneResult::Continue);
    EXPECT_EQ(ticks, 3 * Beat);
    EXPECT_EQ(scene.Panel().Text(), "");
    EXPECT_EQ(clock().State(), ClockState::Due);
    EXPECT_EQ(Bar(), 0x00FFFFu);
    EXPECT_EQ(clock().Remaining(), 100);

    // Then one beat to choose.
    int lostAt = 0;
    while (lostAt == 0 && ticks < 6 * Beat)
        if (Tick() != SceneResult::Continue) lostAt = ticks;
    EXPECT_EQ(lostAt, 4 * Beat);
}

// A game played through to its end: the choices, each made as soon as it is
// due, and what the game comes to.
struct GameCase {
    const char* name;
    std::vector<int> numbers;
    SceneResult result;
    int message;
    int endCell;
};

// Cases print as their names, in failure messages and in the test list.
void PrintTo(const GameCase& c, std::ostream* out) {
    *out << c.name;
}

// PlayTest already derives from ::testing::Test and TestWithParam would bring in a second copy of
// it, so only the parameter interface is added.
class WholeGame : public PlayTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(WholeGame, EndsOnceWithItsMessage) {
    const GameCase& c = GetParam();
    std::vector<SceneResult> endings;
    const SceneResult first = Play(c.numbers);
    endings.push_back(first);
    // Taken as the game ends, before another 303 ticks are run. Those must bring neither a second
    // result nor a change of the gauge.
    const Colour bar = Bar();
    test::RecordingSurface surface;
    scene.Render(surface, 0, 0);
    for (SceneResult r : Ticks(3 * Beat))
        if (r != SceneResult::Continue) endings.push_back(r);
    EXPECT_EQ(endings, std::vector<SceneResult>{c.result});
    EXPECT_EQ(scene.Panel().Text(), MessageText(c.message));
    EXPECT_EQ(PieceCell(), c.endCell);
    EXPECT_FALSE(clock().Running());
    EXPECT_EQ(Lit(), std::vector<int>(6, 0));
    EXPECT_EQ(Bar(), bar) << "the gauge keeps its last picture";
    EXPECT_TRUE(clock().Valid());
}

// A 5 lands on 5 and is pushed to 8; a 6 then lands on 14 and is pushed to 17. From there 5 and 6
// lead over 22 to the goal at 28, 6 and 6 lead over 23 to 29 beyond it, and no choice at all runs
// out of time. With a 4 from 8 the piece lands on the knock-out at 12.
INSTANTIATE_TEST_SUITE_P(
    PlayTest, WholeGame,
    ::testing::Values(GameCase{"Cleared", {5, 6, 5, 6}, SceneResult::Cleared, 2, CellAt(28)},
                      GameCase{"KnockedOut", {5, 4}, SceneResult::LostKnockedOut, 5, CellAt(12)},
                      GameCase{
                          "PastTheGoal", {5, 6, 6, 6}, SceneResult::LostPastGoal, 3, CellAt(29)},
                      GameCase{"OutOfTime", {5, 6}, SceneResult::LostOnTime, 4, CellAt(17)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayTest, FinalScoreTakesOffIdleBeatsAndRefusals) {
    struct Case {
        int idleBeats;
        int refusals;
        int score;
    };
    // Three idle beats take 6 off the total of 40, but seven take only 10, the same as twenty in
    // the opening test: the deduction stops at 10. Each refusal takes off one more point, so three
    // idle beats and two refusals leave 40 - 6 - 2 = 32.
    for (const Case& c : {Case{3, 0, 34}, Case{0, 0, 40}, Case{7, 0, 30}, Case{3, 2, 32}}) {
        SCOPED_TRACE(::testing::Message() << c.idleBeats << " idle, " << c.refusals << " refused");
        scene.StartGame();
        Ticks(c.idleBeats * Beat);
        scene.Command(CommandCode::Number5);
        // No tick has passed since the 5, so the piece is still moving and these choices are
        // refused.
        for (int i = 0; i < c.refusals; ++i) scene.Command(CommandCode::Number1);
        ASSERT_EQ(Play({6, 5, 6}), SceneResult::Cleared);
        EXPECT_EQ(board().Total(), 40);
        EXPECT_EQ(scene.FinalScore(), c.score);
    }
}

TEST_F(PlayTest, ScrollKeysWorkInEveryStateAndCostNothing) {
    // One call takes 24 ticks and scrolls 70 pixels, the height of a row, down and back again. The
    // state named in each message is the one in which the scrolling starts.
    auto scrollsDown = [&] {
        const int before = board().ScrollOffset();
        scene.Command(CommandCode::ScrollDown);
        Ticks(12);
        const int moved = board().ScrollOffset() - before;
        scene.Command(CommandCode::ScrollUp);
        Ticks(12);
        return moved == 70 && board().ScrollOffset() == before;
    };
    EXPECT_TRUE(scrollsDown()) << "opening";
    scene.Command(CommandCode::Number5);
    EXPECT_TRUE(scrollsDown()) << "moving";
    // The count stands at 48 here, so this runs 101 - 48 - 5 = 48 ticks to tick 96. The move is
    // over by then, while the beat still has five ticks to go.
    Ticks(Beat - ticks - 5);
    EXPECT_TRUE(scrollsDown()) << "chosen, at rest";
    TicksUntilDue();
    EXPECT_TRUE(scrollsDown()) << "due";
    scene.Command(CommandCode::Number1);
    // The 1 leads from position 8 to the rest square at 9. Entering the rest also puts out the lit
    // box, which the last check relies on.
    for (int i = 0; i < Beat && clock().State() != ClockState::Resting; ++i) Tick();
    ASSERT_EQ(clock().State(), ClockState::Resting);
    EXPECT_TRUE(scrollsDown()) << "resting";
    EXPECT_EQ(clock().ScoreAdjust(), 0);
    EXPECT_EQ(Lit(), std::vector<int>(6, 0));
}

TEST_F(PlayTest, OtherCodesDoNothing) {
    // The number codes run from 21 to 26, so 20 lies just below them and -21 is the first of them
    // negated.
    for (int code : {0, 10, 20, 29, 50, 54, -21}) scene.Command(test::As<CommandCode>(code));
    EXPECT_EQ(clock().State(), ClockState::Opening);
    EXPECT_FALSE(board().Moving());
    EXPECT_FALSE(board().Scrolling());
    EXPECT_EQ(Lit(), std::vector<int>(6, 0));
    EXPECT_EQ(clock().ScoreAdjust(), 0);
    scene.Command(CommandCode::Number1);
    scene.Command(CommandCode::Number1);
    scene.Command(CommandCode::ScrollDown);
}

TEST(GameSceneHitTest, NumberBoxesAndTheirEdges) {
    test::ScriptedRandom random;
    GameScene scene(random);
    struct Case {
        int x;
        int y;
        int code;
    };
    // Boxes repeat every 40 pixels, and the gap after a box still counts as that box: 121 gives 21
    // although it is painted black, and 122 begins the next. Along the outside, 82 and 318 across
    // and 102 and 138 down are the nearest misses.
    for (const Case& c : {Case{82, 120, 0}, Case{318, 120, 0}, Case{100, 102, 0}, Case{100, 138, 0},
                          Case{83, 103, 21}, Case{121, 120, 21}, Case{122, 120, 22},
                          Case{161, 137, 22}, Case{162, 103, 23}, Case{250, 120, 25},
                          Case{317, 137, 26}, Case{0, 0, 0}, Case{300, 300, 0}}) {
        EXPECT_EQ(test::Number(scene.HitTest(c.x, c.y)), c.code) << c.x << ", " << c.y;
    }
    // The hit test does not ask the clock.
    TestAccess::State(TestAccess::ClockOf(scene)) = ClockState::Resting;
    // 202 is 82 + 3 * 40, the left edge of the fourth box. Whether the number may be played is
    // settled later, in Command().
    EXPECT_EQ(test::Number(scene.HitTest(202, 120)), 24);
}

TEST(GameSceneDrawing, BackgroundThenBoardPanelClockAndPad) {
    test::ScriptedRandom random;
    GameScene scene(random);
    test::RecordingSurface surface;
    scene.Render(surface, 0, 0);
    // Returns the index of the first call with exactly this text, so that the order of drawing can
    // be compared as numbers. A call that is not found fails the test and gives -1.
    auto at = [&](const std::string& call) {
        for (std::size_t i = 0; i < surface.calls.size(); ++i)
            if (surface.calls[i] == call) return static_cast<int>(i);
        ADD_FAILURE() << "not drawn: " << call;
        return -1;
    };
    EXPECT_EQ(surface.calls.front(), "fill 0 0 550 550 FFFF80");
    const int viewport = at("copy 0 600 400 300 70 170");
    const int panel = at("fill 50 20 350 90 A08080");
    const int gauge = at("fill 370 30 470 80 A08080");
    const int pad = at("fill 77 97 323 143 000000");
    EXPECT_LT(0, viewport);
    EXPECT_LT(viewport, panel);
    EXPECT_LT(panel, gauge);
    EXPECT_LT(gauge, pad);

    // Once drawn, only the board's piece and viewport are painted again.
    surface.Clear();
    scene.Render(surface, 0, 0);
    EXPECT_FALSE(surface.Drew("fill 0 0 550 550"));
    EXPECT_FALSE(surface.Drew("fill 50 20"));
    EXPECT_FALSE(surface.Drew("fill 370 30"));
    EXPECT_FALSE(surface.Drew("fill 77 97"));
    EXPECT_TRUE(surface.Drew("copy 0 600 400 300 70 170"));

    // Invalidating the scene paints everything again, the instruments offset
    // with the scene while the background and the board stay put.
    surface.Clear();
    scene.Invalidate();
    scene.Render(surface, 5, 7);
    EXPECT_EQ(surface.calls.front(), "fill 0 0 550 550 FFFF80");
    // The panel moves from 50, 20 to 50 + 5 = 55 and 20 + 7 = 27.
    EXPECT_TRUE(surface.Drew("fill 55 27 355 97 A08080"));
    EXPECT_TRUE(surface.Drew("fill 375 37 475 87 A08080"));
    EXPECT_TRUE(surface.Drew("fill 82 104 328 150 000000"));
    EXPECT_TRUE(surface.Drew("fill 50 150 490 490 A08080"));
    EXPECT_TRUE(surface.Drew("copy 0 600 400 300 70 170"));
}

TEST(GameSceneDrawing, TicksRepaintTheGaugeAndChoicesThePad) {
    test::ScriptedRandom random;
    GameScene scene(random);
    test::RecordingSurface surface;
    // The first rendering paints everything. With that out of the way, the calls recorded later
    // show only what is repainted.
    scene.Render(surface, 0, 0);
    // Ticks paint the strip of the gauge its bar gave up, black, never the
    // whole gauge.
    bool shrank = false;
    // The bar loses 80 pixels in 100 ticks, less than one a tick, so a single tick need not give
    // up a strip. Up to five are tried.
    for (int tick = 0; tick < 5 && !shrank; ++tick) {
        surface.Clear();
        scene.Update();
        scene.Render(surface, 0, 0);
        EXPECT_FALSE(surface.Drew("fill 370 30 470 80"));
        EXPECT_FALSE(surface.Drew("fill 77 97"));
        for (const std::string& call : surface.calls) {
            int left = 0;
            int right = 0;
            if (std::sscanf(call.c_str(), "fill %d 40 %d 70 000000", &left, &right) == 2 &&
                left >= 380 && right > left && right <= 460)
                shrank = true;
        }
    }
    EXPECT_TRUE(shrank);
    surface.Clear();
    scene.Command(CommandCode::Number2);
    scene.Render(surface, 0, 0);
    // The second box starts at 82 + 40 = 122 and is 36 pixels wide.
    EXPECT_TRUE(surface.Drew("fill 122 102 158 138 00FFFF"));
}

}  // namespace
}  // namespace kopa
