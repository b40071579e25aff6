// The temporary files of killed saves: the next save that succeeds removes
// them, but never one that a save under way still holds, nor a file that only
// looks a little like one.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/screen_progress.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "support/scripted_random.h"
#include "title/title_scene.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class SaveLeftoversTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kopa-leftovers-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
    }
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
        return ScreenProgress::Save(title, records, random, (dir / "brb.dat").string()).ok;
    }

    fs::path dir;
    TitleScene title;
    RecordsScene records;
    test::ScriptedRandom random;
};

TEST_F(SaveLeftoversTest, ASaveRemovesWhatKilledSavesLeftAndNothingElse) {
    for (const char* name :
         {"brb.dat.a1B2c3", "brb.dat.ZZZZZZ", "brb.dat.x-1234", "brb.dat.1234567", "brb.dat.12345",
          "other.dat.abcdef", "brb.datXabcdef"})
        Touch(name);
    fs::create_directory(dir / "brb.dat.dir123");
    ASSERT_TRUE(Save());
    EXPECT_EQ(Listing(), (Names{"brb.dat", "brb.dat.12345", "brb.dat.1234567", "brb.dat.dir123",
                                "brb.dat.x-1234", "brb.datXabcdef", "other.dat.abcdef"}));
}

TEST_F(SaveLeftoversTest, ATemporaryFileHeldByASaveUnderWayStays) {
    Touch("brb.dat.Held01");
    Touch("brb.dat.Free01");
    // What a save under way does with its temporary file.
    const int held = ::open((dir / "brb.dat.Held01").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Listing(), (Names{"brb.dat", "brb.dat.Held01"}));

    ::close(held);  // the save ends without renaming, as when it is killed
    ASSERT_TRUE(Save());
    EXPECT_EQ(Listing(), (Names{"brb.dat"}));
}

}  // namespace
}  // namespace kopa
