/*
 * Checks where the progress file is placed, how its folder is made, and what a game does when that
 * folder cannot exist. The path rules are tested as a pure function of two strings, while the
 * tests that prepare a file go through the real environment and therefore change XDG_DATA_HOME for
 * the length of one call. Files and folders are made under a temporary folder for each test. The
 * last test hands the prepared path to a whole game and plays it through to a save.
 */
#include "shell/progress_location.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "game/game_controller.h"
#include "scene/command_code.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

// Asks the password database by user id, so HOME has no influence. A missing entry gives an empty
// string.
std::string PasswordHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

TEST(ProgressLocation, UserDataFileFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const std::string fallback = PasswordHome() + "/.local/share/kopa/brb.dat";
    // Trailing slashes are dropped before the rest is appended: "/data//" gives
    // "/data/kopa/brb.dat", and "/" gives "/kopa/brb.dat" rather than a path with two leading
    // slashes.
    const Case cases[] = {
        {"/data", "/home/a", "/data/kopa/brb.dat"},
        {"/data/", "/home/a", "/data/kopa/brb.dat"},
        {"/data//", nullptr, "/data/kopa/brb.dat"},
        {"/", "/home/a", "/kopa/brb.dat"},
        {nullptr, "/home/a", "/home/a/.local/share/kopa/brb.dat"},
        {"", "/home/a", "/home/a/.local/share/kopa/brb.dat"},
        // A relative XDG_DATA_HOME is not valid and is ignored.
        {"data", "/home/a", "/home/a/.local/share/kopa/brb.dat"},
        {nullptr, "/home/a/", "/home/a/.local/share/kopa/brb.dat"},
        {nullptr, "/", "/.local/share/kopa/brb.dat"},
        // Without a usable HOME the password database knows the home folder.
        {nullptr, nullptr, fallback},
        {"", "", fallback},
        {"relative", "relative/home", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(ProgressLocation::UserDataFile(c.xdgDataHome, c.home), c.expected);
    }
}

// Returns type and permission bits together, so callers use S_ISDIR or mask with 07777. If stat
// fails, the zeroed struct yields 0, which is no directory.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(ProgressLocation, MakeFoldersMakesEveryMissingFolderOwnerOnly) {
    test::TempDir dir;
    const auto deep = dir / "a";
    EXPECT_TRUE(ProgressLocation::MakeFolders((deep / "b" / "kopa").string()));
    for (const auto& made : {deep, deep / "b", deep / "b" / "kopa"}) {
        EXPECT_TRUE(S_ISDIR(ModeOf(made))) << made;
        EXPECT_EQ(ModeOf(made) & 07777, 0700u) << made;
    }
    // Folders that are there already are left as they are.
    ASSERT_EQ(::chmod(deep.c_str(), 0755), 0);
    // 0755 differs from the 0700 given to new folders, so a call that set the mode again would
    // show below.
    EXPECT_TRUE(ProgressLocation::MakeFolders((deep / "b" / "kopa").string()));
    EXPECT_TRUE(ProgressLocation::MakeFolders((deep / "b" / "kopa/").string()));
    EXPECT_EQ(ModeOf(deep) & 07777, 0755u);
}

TEST(ProgressLocation, MakeFoldersFailsWhereAFileStandsInTheWay) {
    test::TempDir dir;
    std::ofstream(dir / "file") << "not a folder";
    EXPECT_FALSE(ProgressLocation::MakeFolders((dir / "file").string()));
    EXPECT_FALSE(ProgressLocation::MakeFolders((dir / "file" / "kopa").string()));
    EXPECT_FALSE(ProgressLocation::MakeFolders(""));
}

// XDG_DATA_HOME set to `value` for the test's length.
class DataHome {
  public:
    explicit DataHome(const std::string& value) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old;
        ::setenv("XDG_DATA_HOME", value.c_str(), 1);
    }
    ~DataHome() {
        if (saved)
            ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

  private:
    // Empty means the variable was unset, which the destructor restores differently from a
    // variable set to "".
    std::optional<std::string> saved;
};

TEST(ProgressLocation, PrepareUserDataFileMakesTheFolderOfTheFile) {
    test::TempDir dir;
    const std::string data = (dir / "data").string();
    // The lambda limits the changed environment to this call: the result is built before `home` is
    // destroyed, and the checks run with the old value back.
    const std::string file = [&] {
        DataHome home(data);
        return ProgressLocation::PrepareUserDataFile();
    }();
    EXPECT_EQ(file, data + "/kopa/brb.dat");
    EXPECT_TRUE(S_ISDIR(ModeOf(dir / "data" / "kopa")));
    // The folder only: the file is the progress file's own business.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// XDG_DATA_HOME is a file, so the data folder cannot be made: the game goes
// on, and the save after a cleared game fails, naming the file, and changes
// nothing else. Every draw is 0, so level 0 has the same track every time;
// 5, 6, 5, 6 clear it with 40 points.
TEST(ProgressLocation, AFolderThatCannotBeMadeFailsTheSaveThatNamesTheFile) {
    test::TempDir dir;
    std::ofstream(dir / "plain") << "not a folder";
    const std::string file = [&] {
        DataHome home((dir / "plain").string());
        return ProgressLocation::PrepareUserDataFile();
    }();
    ASSERT_EQ(file, (dir / "plain" / "kopa" / "brb.dat").string());

    test::ScriptedRandom random;
    GameController game(random, file);
    EXPECT_NE(game.LoadProgress(), ProgressFile::LoadResult::Applied);
    game.KeyCommand(CommandCode::Enter);
    int failedSaves = 0;
    // Tick returning false is counted as a failed save.
    auto tick = [&] {
        if (!game.Tick()) ++failedSaves;
    };
    for (int i = 0; i < 10; ++i) tick();
    ASSERT_EQ(game.Mode(), ControllerMode::Playing);
    for (int n : {5, 6, 5, 6}) {
        // Waits until the track rests and the clock accepts a choice, since the key is sent only
        // once. The cap of 1000 ticks turns a stuck game into a failed check instead of a hang.
        for (int i = 0; i < 1000 && game.Mode() == ControllerMode::Playing; ++i) {
            const GameScene& scene = game.Game();
            if (!scene.Track().Moving() && scene.Clock().TakesChoice()) break;
            tick();
        }
        game.KeyCommand(NumberCode(n));
    }
    for (int i = 0; i < 1000 && game.Mode() != ControllerMode::Title; ++i) tick();

    // Exactly one, although ticking goes on until the title: the failed save is not reported again
    // on later ticks.
    EXPECT_EQ(failedSaves, 1);
    EXPECT_EQ(game.SaveFailure().path, file);
    EXPECT_EQ(game.SaveFailure().error, std::errc::not_a_directory)
        << game.SaveFailure().error.message();
    EXPECT_EQ(game.Mode(), ControllerMode::Title) << "the game went on to the title";
    // The cleared level and its 40 points stay in memory even though they could not be written.
    EXPECT_EQ(game.Title().ClearedLevels(), 1);
    EXPECT_EQ(game.Records().Best(0), 40);
    std::ifstream plain(dir / "plain");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plain), {}), "not a folder");
}

}  // namespace
}  // namespace kopa
