// A save killed at any moment leaves brb.dat as it was before the save or as
// the save meant it to be, never damaged and never missing once it existed.
// save_loop saves known sets of values one after another through the game's
// own ProgressFile::Save, each set holding more than the one before; it is
// started again and again on a file that holds set 0 and killed with SIGKILL
// a random 0 to 3 ms after its first save ends, so each kill lands in the
// saves that follow however slowly the program starts.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/screen_progress.h"
#include "progress/progress_backup.h"
#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "reliability/save_loop_values.h"
#include "reliability/test_programs.h"
#include "support/file_bytes.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "title/title_scene.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadBytes;

// What a save keeps beside the file while it runs: a temporary file or the
// backup of the record it writes over.
bool IsSaveLeftover(const std::string& name) {
    return ProgressFile::IsTemporaryName(name, "brb.dat") ||
           name == ProgressBackup::NameFor("brb.dat");
}

// How one run of save_loop ended.
struct HelperRun {
    int completed = 0;      // saves finished
    bool inFlight = false;  // killed after a save began and before it ended
    bool killed = false;    // ended by the SIGKILL, as it should
    std::string marks;
};

class KilledSaveTest : public testing::Test {
  protected:
    void SetUp() override {
        helper = test::SaveLoopProgram();
        ASSERT_TRUE(fs::is_regular_file(helper)) << helper << " is built with the tests";
        path = dir / "brb.dat";
    }

    // Starts save_loop on `dir` (for `count` saves, or until killed when
    // `count` is empty) and kills it `delay` after its first save ended.
    HelperRun RunHelper(std::optional<std::chrono::microseconds> delay,
                        const char* count = nullptr) {
        HelperRun run;
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return run;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            if (count)
                ::execl(helper.c_str(), helper.c_str(), dir.c_str(), count, nullptr);
            else
                ::execl(helper.c_str(), helper.c_str(), dir.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char c = 0;
        ssize_t n;
        while (((n = ::read(out[0], &c, 1)) < 0 && errno == EINTR) || (n == 1 && c == 's')) {
            if (n == 1) run.marks.push_back(c);
        }
        if (n == 1) run.marks.push_back(c);
        if (n == 1 && c == 'd' && delay) {
            std::this_thread::sleep_for(*delay);
            ::kill(pid, SIGKILL);
        }
        char buffer[4096];
        while ((n = ::read(out[0], buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            run.marks.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!delay && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            ADD_FAILURE() << "save_loop " << count << " ended with status " << status;
        run.completed = static_cast<int>(std::count(run.marks.begin(), run.marks.end(), 'd'));
        run.inFlight = !run.marks.empty() && run.marks.back() == 's';
        EXPECT_EQ(run.marks.find('f'), std::string::npos) << "a save failed: " << run.marks;
        return run;
    }

    std::vector<std::string> Leftovers() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename();
            if (name == "brb.dat") continue;
            EXPECT_TRUE(IsSaveLeftover(name)) << "unexpected file " << name;
            names.push_back(name);
        }
        return names;
    }

    // brb.dat as it is before each run: set 0, written by no save.
    void Reset() {
        test::ScriptedRandom random;
        random.fallback = 99;
        const ProgressCodec::Bytes bytes = ProgressCodec::Encode(test::SaveLoopValues(0), random);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // brb.dat as the codec and as the game's load see it: one of the sets.
    int LoadWhich() {
        const Bytes bytes = ReadBytes(path);
        EXPECT_EQ(bytes.size(), 162u);
        const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes.data(), bytes.size());
        if (decoded.verdict != ProgressCodec::Verdict::Sound) {
            ADD_FAILURE() << "brb.dat is damaged";
            return -1;
        }
        const int which = test::WhichSet(decoded.values);
        EXPECT_NE(which, -1) << "brb.dat holds values no save wrote";

        TitleScene title;
        RecordsScene records;
        test::ScriptedRandom random;
        EXPECT_EQ(ScreenProgress::Load(title, records, random, path.string()),
                  ProgressFile::LoadResult::Applied);
        ProgressCodec::Values loaded;
        loaded.record = title.GetProgress();
        records.CopyBestTo(loaded.best);
        EXPECT_EQ(test::WhichSet(loaded), which) << "Load and Decode disagree";
        EXPECT_EQ(ReadBytes(path), bytes) << "Load changed a sound file";
        return which;
    }

    fs::path helper;
    test::TempDir folder{"kopa-killed"};
    const fs::path dir = folder.path;
    fs::path path;
};

TEST_F(KilledSaveTest, AKillAtAnyMomentLeavesOneOfTheTwoSoundFiles) {
    constexpr int Kills = 300;
    constexpr int LeastSaves = 200;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delays(0, 3000);

    int kills = 0, saves = 0, midSave = 0, leftBehind = 0, mostLeftovers = 0, tookNew = 0;
    while (kills < Kills || saves < LeastSaves) {
        Reset();
        const HelperRun run = RunHelper(std::chrono::microseconds(delays(rng)));
        ASSERT_TRUE(run.killed) << "save_loop was not ended by the kill: " << run.marks;
        ++kills;
        saves += run.completed;
        midSave += run.inFlight ? 1 : 0;
        SCOPED_TRACE(testing::Message() << "kill " << kills << ", marks " << run.marks);

        // Allowed: what the last finished save wrote (or what was there before
        // the run), and what the save under way meant to write.
        ASSERT_GE(run.completed, 1);
        std::vector<int> allowed = {run.completed};
        if (run.inFlight) allowed.push_back(run.completed + 1);

        ASSERT_TRUE(fs::exists(path)) << "brb.dat went missing";
        const int which = LoadWhich();
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), which), allowed.end())
            << "brb.dat holds set " << which << ", neither the old nor the new one";
        if (run.inFlight && which == run.completed + 1) ++tookNew;

        // A kill between a save's making its backup and removing it leaves
        // the backup; the next save that finishes clears it.
        const std::size_t now = Leftovers().size();
        EXPECT_LE(now, run.inFlight ? 1u : 0u) << "leftovers pile up";
        if (now > 0) ++leftBehind;
        mostLeftovers = std::max(mostLeftovers, static_cast<int>(now));
    }

    // A save that is left to finish tidies up after every killed one.
    Reset();
    const HelperRun last = RunHelper(std::nullopt, "1");
    EXPECT_EQ(last.completed, 1);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(LoadWhich(), 1);

    std::printf(
        "killed save_loop %d times during %d finished saves: %d kills inside a save, %d of them "
        "after its new record was in place, %d left a backup (at most %d at once)\n",
        kills, saves, midSave, tookNew, leftBehind, mostLeftovers);
    RecordProperty("kills", kills);
    RecordProperty("saves", saves);
    RecordProperty("killsInsideASave", midSave);
    RecordProperty("killsLeavingABackup", leftBehind);
    RecordProperty("killsAfterTheNewFile", tookNew);
    EXPECT_GT(midSave, 0) << "no kill landed inside a save: the test proved nothing";
}

}  // namespace
}  // namespace kopa
