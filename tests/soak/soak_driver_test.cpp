/*
 * Tries the soak driver both ways: long seeded runs must pass with no broken rule, and a state
 * spoilt on purpose must stop it with a message that names the rule. The fixture gives a test its
 * own directory for the progress files. Most spoiling goes through TestAccess, which writes
 * straight into the live controller, and Check or Step then has to notice. Tests that need a board
 * first step the driver until a game is on.
 */
#include "soak/soak_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "soak/lcg_random.h"
#include "support/test_access.h"

namespace kopa::soak {
namespace {

namespace fs = std::filesystem;

class SoakDriverTest : public ::testing::Test {
  protected:
    SoakDriverTest()
        : dir(fs::temp_directory_path() /
              ("kopa-soak-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // The same test run again under the same gtest seed gets the same path, so leftovers of a
        // run that was cut short go first: the driver needs a progress file that does not exist
        // yet.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Drivers are locals of the test bodies, so they are gone before their directory is removed.
    ~SoakDriverTest() override { fs::remove_all(dir); }

    std::string Path(const char* name) const { return (dir / name).string(); }

    // A driver in the middle of play: run until a game is on the board.
    static void RunIntoGame(SoakDriver& driver) {
        // Returns at once when a game is already on. Fatal assertions need a void function and
        // leave only this helper, not the test that called it.
        for (int i = 0; i < 5000 && driver.Controller().Mode() != ControllerMode::Playing; ++i)
            ASSERT_TRUE(driver.Step()) << driver.Failure();
        // The loop may also end on its cap of 5000 steps, so the mode is asked again.
        ASSERT_EQ(driver.Controller().Mode(), ControllerMode::Playing);
    }

    fs::path dir;
};

TEST(LcgRandom, StaysInTheGamesRangeAndRepeatsFromItsSeed) {
    LcgRandom a(42);
    LcgRandom b(42);
    LcgRandom c(43);
    // One differing draw in 1000 is enough, as two seeds may agree on a single value by chance.
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int x = a.Next();
        ASSERT_GE(x, 0);
        ASSERT_LE(x, RandomSource::Max);
        ASSERT_EQ(x, b.Next());
        if (x != c.Next()) differs = true;
    }
    EXPECT_TRUE(differs);
}

TEST(LcgRandom, FirstValuesOfTheClassicGenerator) {
    // state = state * 1103515245 + 12345, the value its bits 16 to 30.
    LcgRandom random(1);
    // From 1 the state becomes 1103527590, and shifted down 16 bits that is 16838. The next state
    // is 2524885223 in its low 32 bits: shifted it gives 38526, and dropping bit 31 (32768) leaves
    // 5758.
    EXPECT_EQ(random.Next(), 16838);
    EXPECT_EQ(random.Next(), 5758);
    EXPECT_EQ(random.Next(), 10113);
}

TEST_F(SoakDriverTest, PlaysClearsAndSavesWithinTheRules) {
    SoakDriver driver(7, Path("brb.dat"));
    // The seed fixes the whole run, so a change in how many random numbers the game or the player
    // draws also changes the counts checked below.
    ASSERT_TRUE(driver.Run(60000)) << driver.Failure();
    const SoakTally& t = driver.Tally();
    EXPECT_EQ(t.ticks, 60000);
    EXPECT_GT(t.cleared, 0);
    // Which way a game is lost depends on the seed, so only the sum is checked.
    EXPECT_GT(t.lostPastGoal + t.lostOnTime + t.lostKnockedOut, 0);
    EXPECT_EQ(t.saves, t.cleared);
    EXPECT_GT(t.clearedLevels, 1);
    // The tally starts each best at -1, so this asks for a score recorded on the first level.
    EXPECT_GE(t.best[0], 0);
}

TEST_F(SoakDriverTest, TheSameSeedPlaysTheSameRun) {
    // The three drivers live side by side and each compares the file with what its own games
    // saved, so they cannot share one.
    SoakDriver first(11, Path("first.dat"));
    SoakDriver second(11, Path("second.dat"));
    SoakDriver other(12, Path("other.dat"));
    ASSERT_TRUE(first.Run(20000)) << first.Failure();
    ASSERT_TRUE(second.Run(20000)) << second.Failure();
    ASSERT_TRUE(other.Run(20000)) << other.Failure();
    const SoakTally& a = first.Tally();
    const SoakTally& b = second.Tally();
    const SoakTally& c = other.Tally();
    EXPECT_EQ(a.keys, b.keys);
    EXPECT_EQ(a.clicks, b.clicks);
    EXPECT_EQ(a.gamesStarted, b.gamesStarted);
    EXPECT_EQ(a.cleared, b.cleared);
    EXPECT_EQ(a.best, b.best);
    // Equal counts could still hide different boards, so the tracks the runs ended on are compared
    // as well.
    EXPECT_EQ(first.Controller().Game().Track().Total(),
              second.Controller().Game().Track().Total());
    EXPECT_FALSE(a.keys == c.keys && a.clicks == c.clicks && a.gamesStarted == c.gamesStarted);
}

TEST_F(SoakDriverTest, RefusesAnExistingProgressFile) {
    { std::ofstream(Path("brb.dat")) << "old"; }
    SoakDriver driver(1, Path("brb.dat"));
    // A constructor has no result to return, so the refusal is read from Run and Failure.
    EXPECT_FALSE(driver.Run(1));
    EXPECT_NE(driver.Failure().find("the first load"), std::string::npos);
}

TEST_F(SoakDriverTest, ACameraPastTheTrackFailsWithSeedAndTick) {
    SoakDriver driver(3, Path("brb.dat"));
    RunIntoGame(driver);
    Board& board = TestAccess::BoardOf(TestAccess::GameOf(driver.Controller()));
    // Measured from the length of this very track, so the probe does not depend on which board
    // seed 3 deals.
    TestAccess::Camera(board) = board.Rows() * Board::CellPitch - 259;
    EXPECT_FALSE(driver.Check("a probe"));
    const std::string& failure = driver.Failure();
    EXPECT_NE(failure.find("seed 3"), std::string::npos) << failure;
    EXPECT_NE(failure.find("tick " + std::to_string(driver.Ticks())), std::string::npos);
    EXPECT_NE(failure.find("camera"), std::string::npos) << failure;
    // A failed driver stays failed.
    EXPECT_FALSE(driver.Step());
}

TEST_F(SoakDriverTest, AResterScrollBetweenRowsFails) {
    SoakDriver driver(4, Path("brb.dat"));
    RunIntoGame(driver);
    Board& board = TestAccess::BoardOf(TestAccess::GameOf(driver.Controller()));
    // Scrolling is switched off first, so that the offset below counts as one at rest.
    TestAccess::Scrolling(board) = 0;
    TestAccess::ScrollOffset(board) = 35;
    EXPECT_FALSE(driver.Check("a probe"));
    EXPECT_NE(driver.Failure().find("scroll offset 35"), std::string::npos) << driver.Failure();
}

TEST_F(SoakDriverTest, AnIdlePieceOffItsSquareFails) {
    SoakDriver driver(5, Path("brb.dat"));
    RunIntoGame(driver);
    Board& board = TestAccess::BoardOf(TestAccess::GameOf(driver.Controller()));
    TestAccess::Moving(board) = 0;
    // Only X is off, by one; Y stays as the piece has it, and the move flag is cleared so that the
    // piece counts as idle.
    TestAccess::PieceOf(board).SetPosition(board.Current().X() + 1, board.PlayerPiece().Y());
    EXPECT_FALSE(driver.Check("a probe"));
    EXPECT_NE(driver.Failure().find("idle piece"), std::string::npos) << driver.Failure();
}

TEST_F(SoakDriverTest, ASceneThatDoesNotMatchTheModeFails) {
    SoakDriver driver(6, Path("brb.dat"));
    GameController& c = driver.Controller();
    ASSERT_EQ(c.Mode(), ControllerMode::Title);
    // Only the scene pointer changes and the mode stays Title. It points to the controller's own
    // game scene, so it is still a valid scene.
    TestAccess::CurrentScene(c) = &TestAccess::GameOf(c);
    EXPECT_FALSE(driver.Check("a probe"));
    EXPECT_NE(driver.Failure().find("current scene"), std::string::npos) << driver.Failure();
}

TEST_F(SoakDriverTest, AnUnknownModeFails) {
    SoakDriver driver(6, Path("brb.dat"));
    // A scoped enumeration can hold a number that has no name, so the cast is legal and Check has
    // to turn the value down itself.
    TestAccess::Mode(driver.Controller()) = static_cast<ControllerMode>(2);
    EXPECT_FALSE(driver.Check("a probe"));
    EXPECT_NE(driver.Failure().find("none of the six"), std::string::npos) << driver.Failure();
}

TEST_F(SoakDriverTest, AFallingBestScoreFails) {
    SoakDriver driver(7, Path("brb.dat"));
    ASSERT_TRUE(driver.Run(60000)) << driver.Failure();
    // Without a recorded score there would be nothing for the next line to lower.
    ASSERT_GE(driver.Tally().best[0], 0);
    TestAccess::Best(TestAccess::RecordsOf(driver.Controller()), 0) -= 1;
    EXPECT_FALSE(driver.Check("a probe"));
    EXPECT_NE(driver.Failure().find("fell"), std::string::npos) << driver.Failure();
}

TEST_F(SoakDriverTest, AScoreRecordedOutsideAClearedGameFails) {
    SoakDriver driver(8, Path("brb.dat"));
    // No step has run yet, so no game can account for this score.
    TestAccess::RecordsOf(driver.Controller()).UpdateBest(2, 40);
    EXPECT_FALSE(driver.Check("a probe"));
    EXPECT_NE(driver.Failure().find("outside a cleared game"), std::string::npos)
        << driver.Failure();
}

TEST_F(SoakDriverTest, AGameEndThatRepeatsFails) {
    // A second ending restarts the 60-tick return to the title: the driver
    // sees a countdown that did not count down.
    SoakDriver driver(9, Path("brb.dat"));
    GameController& c = driver.Controller();
    for (int i = 0; i < 20000 && c.Mode() != ControllerMode::GameEnded; ++i)
        ASSERT_TRUE(driver.Step()) << driver.Failure();
    ASSERT_EQ(c.Mode(), ControllerMode::GameEnded);
    ASSERT_TRUE(driver.Step()) << driver.Failure();
    // Higher than the 60 the return starts from, so no counting down can have led here.
    TestAccess::Countdown(c) = 61;
    bool failed = false;
    for (int i = 0; i < 3 && !failed; ++i) failed = !driver.Step();
    EXPECT_TRUE(failed);
    EXPECT_NE(driver.Failure().find("countdown"), std::string::npos) << driver.Failure();
}

TEST_F(SoakDriverTest, AProgressFileChangedByALostGameFails) {
    // The file is spoilt behind the driver's back while a game is on; a
    // cleared game writes it anew, so this goes on until a game is lost.
    SoakDriver driver(10, Path("brb.dat"));
    GameController& c = driver.Controller();
    bool failed = false;
    for (int game = 0; game < 50 && !failed; ++game) {
        // After an ended game this steps on through the title into the next one. The junk written
        // next is 162 bytes long, like a sound file, so its length does not give it away.
        RunIntoGame(driver);
        { std::ofstream(Path("brb.dat"), std::ios::binary) << std::string(162, 'x'); }
        // A lost game makes Step fail here; after a cleared one the loop just ends, and the next
        // round spoils the new file.
        for (int i = 0; i < 20000 && !failed && c.Mode() == ControllerMode::Playing; ++i)
            failed = !driver.Step();
    }
    ASSERT_TRUE(failed);
    EXPECT_NE(driver.Failure().find("a lost game changed the progress file"), std::string::npos)
        << driver.Failure();
}

TEST_F(SoakDriverTest, APointTakenOffWithoutARefusedChoiceFails) {
    SoakDriver driver(12, Path("brb.dat"));
    RunIntoGame(driver);
    // The driver keeps its own count of refused choices, and this point has none behind it.
    TestAccess::ScoreAdjust(TestAccess::ClockOf(TestAccess::GameOf(driver.Controller()))) -= 1;
    EXPECT_FALSE(driver.Step());
    EXPECT_NE(driver.Failure().find("refused choices"), std::string::npos) << driver.Failure();
}

TEST_F(SoakDriverTest, ABoxLitWithoutAMoveFails) {
    SoakDriver driver(13, Path("brb.dat"));
    RunIntoGame(driver);
    GameScene& game = TestAccess::GameOf(driver.Controller());
    // Waits for the piece to rest, since the rule under test is about a box lit with no move going
    // on.
    for (int i = 0; i < 5000 && game.Track().Moving(); ++i)
        ASSERT_TRUE(driver.Step()) << driver.Failure();
    TestAccess::PadOf(game).Mark(2, true);
    EXPECT_FALSE(driver.Step());
    EXPECT_NE(driver.Failure().find("boxes lit"), std::string::npos) << driver.Failure();
}

}  // namespace
}  // namespace kopa::soak
