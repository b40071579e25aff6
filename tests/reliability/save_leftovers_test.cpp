// The temporary files of killed saves: the next save and the next start
// remove them, but never one that a save under way still holds, nor anything
// but a regular file of this user's with exactly their name, so that no file
// of the player's is ever touched.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/screen_progress.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "title/title_scene.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class SaveLeftoversTest : public testing::Test {
  protected:
    void Touch(const std::string& name) {
        std::ofstream out(dir / name, std::ios::binary);
        out << "half a save";
        ASSERT_TRUE(out.good());
    }
    Names Listing() {
        Names names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Save() {
        return ScreenProgress::Save(title, records, random, (dir / "brb.dat").string()).ok();
    }

    test::TempDir folder{"kopa-leftovers"};
    const fs::path dir = folder.path;
    TitleScene title;
    RecordsScene records;
    test::ScriptedRandom random;
};

// What a killed save leaves: a hidden name with the game's marker.
constexpr const char* Leftover = ".brb.dat.kopa-save.a1B2c3";

TEST_F(SaveLeftoversTest, ASaveRemovesWhatKilledSavesLeftAndNothingElse) {
    // The player's own files, some of them named much like a temporary file.
    const Names players = {"brb.dat.241220",
                           "brb.dat.a1B2c3",
                           "brb.dat.backup",
                           "brb.dat.orig01",
                           "brb.dat.saved1",
                           ".brb.dat.kopa-save.12345",
                           ".brb.dat.kopa-save.1234567",
                           ".brb.dat.kopa-save.x-1234",
                           ".other.dat.kopa-save.abcdef",
                           ".brb.dat.kopa-savX.abcdef"};
    for (const std::string& name : players) Touch(name);
    for (const char* name : {Leftover, ".brb.dat.kopa-save.ZZZZZZ"}) Touch(name);
    // Not regular files: a folder, a FIFO and a link of the temporary form.
    fs::create_directory(dir / ".brb.dat.kopa-save.dir123");
    ASSERT_EQ(::mkfifo((dir / ".brb.dat.kopa-save.fifo12").c_str(), 0600), 0);
    fs::create_symlink("brb.dat.backup", dir / ".brb.dat.kopa-save.link12");
    ASSERT_TRUE(Save());
    Names expected = players;
    for (const char* name : {"brb.dat", ".brb.dat.kopa-save.dir123", ".brb.dat.kopa-save.fifo12",
                             ".brb.dat.kopa-save.link12"})
        expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
    for (const std::string& name : players) {
        std::ifstream in(dir / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "half a save") << name;
    }
}

TEST_F(SaveLeftoversTest, ATemporaryFileHeldByASaveUnderWayStays) {
    Touch(".brb.dat.kopa-save.Held01");
    Touch(".brb.dat.kopa-save.Free01");
    // What a save under way does with its temporary file.
    const int held = ::open((dir / ".brb.dat.kopa-save.Held01").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Listing(), (Names{".brb.dat.kopa-save.Held01", "brb.dat"}));

    ::close(held);  // the save ends without renaming, as when it is killed
    ASSERT_TRUE(Save());
    EXPECT_EQ(Listing(), (Names{"brb.dat"}));
}

TEST_F(SaveLeftoversTest, AnotherUsersFileStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    Touch(Leftover);
    ASSERT_EQ(::chown((dir / Leftover).c_str(), 65534, 65534), 0);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Listing(), (Names{Leftover, "brb.dat"}));
}

TEST_F(SaveLeftoversTest, TheGameStartingUpRemovesThemToo) {
    Touch(Leftover);
    ProgressCodec::Values values;
    EXPECT_EQ(ProgressFile::Load(values, random, (dir / "brb.dat").string()),
              ProgressFile::LoadResult::WroteDefaults);
    EXPECT_EQ(Listing(), (Names{"brb.dat"}));
    Touch(Leftover);
    EXPECT_EQ(ProgressFile::Load(values, random, (dir / "brb.dat").string()),
              ProgressFile::LoadResult::Applied);
    EXPECT_EQ(Listing(), (Names{"brb.dat"}));
}

TEST(SaveTemporaryName, IsHiddenAndCarriesTheGamesMarker) {
    EXPECT_TRUE(ProgressFile::IsTemporaryName(".brb.dat.kopa-save.a1B2c3", "brb.dat"));
    EXPECT_TRUE(ProgressFile::IsTemporaryName(".x.kopa-save.000000", "x"));
    for (const char* name :
         {"brb.dat.a1B2c3", ".brb.dat.kopa-save.a1B2c", "brb.dat", ".brb.dat.kopa-save.a1B2c3.",
          ".brb.dat.kopa-save./1B2c3", "..brb.dat.kopa-save.a1B2c3"})
        EXPECT_FALSE(ProgressFile::IsTemporaryName(name, "brb.dat")) << name;
}

}  // namespace
}  // namespace kopa
