// A save that meets a fault at any one of its system calls (an I/O error, a
// full disk, or SIGKILL), injected by strace into one save of save_loop,
// call after call; and a save cut off with its record half written, as a
// power cut would leave it. Each time the next start must find the old
// record or the new one, never less, and what the save left beside the file
// must go with the next save that runs whole.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "progress/progress_backup.h"
#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "progress/save_checks.h"
#include "reliability/save_loop_values.h"
#include "reliability/test_programs.h"
#include "support/file_bytes.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Names;
using test::ReadBytes;

// One system call of a save: its name and which call of that name it is in
// the whole run (strace counts each name on its own).
struct Call {
    std::string name;
    int nth = 0;
    std::string line;  // as strace showed it
};

// The calls of save_loop's one save, between its 's' and 'd' marks, as
// strace traced them in the run `log` holds.
std::vector<Call> SaveCalls(const fs::path& log) {
    std::vector<Call> calls;
    std::map<std::string, int> seen;
    bool inSave = false;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t paren = line.find('(');
        if (paren == std::string::npos || paren == 0 ||
            !std::all_of(
                line.begin(), line.begin() + static_cast<std::ptrdiff_t>(paren),
                [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            continue;
        const std::string name = line.substr(0, paren);
        const int nth = ++seen[name];
        if (line.rfind("write(1, \"s\"", 0) == 0) {
            inSave = true;
        } else if (line.rfind("write(1, \"d\"", 0) == 0) {
            break;
        } else if (inSave) {
            calls.push_back({name, nth, line});
        }
    }
    return calls;
}

bool HaveStrace() {
    return std::system("command -v strace >/dev/null 2>&1") == 0;
}

// Runs save_loop for one save under strace with `options`; its exit status.
int RunTraced(const fs::path& dir, const std::string& options, const fs::path& log = "/dev/null") {
    // A leak check cannot run under a tracer (the sanitizer build's).
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -qq -o '" + log.string() +
                                "' " + options + " '" + test::SaveLoopProgram().string() + "' '" +
                                dir.string() + "' 1 >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Which of save_loop's sets the values are, or -1 for none.

enum class Start { WithTheFile, WithNoFile };

class SaveFaultTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!HaveStrace()) GTEST_SKIP() << "needs strace";
        path = dir / "brb.dat";
    }

    // The folder as each run finds it: brb.dat holding set 0 (with a tail),
    // or nothing.
    void Reset(Start start) {
        for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove(entry.path());
        if (start == Start::WithNoFile) return;
        test::ScriptedRandom random;
        random.fallback = 99;
        const ProgressCodec::Bytes bytes = ProgressCodec::Encode(test::SaveLoopValues(0), random);
        Bytes file(bytes.begin(), bytes.end());
        file.insert(file.end(), {7, 7, 7, 7});
        test::WriteBytes(path, file);
    }

    std::vector<Call> TraceOneSave(Start start) {
        Reset(start);
        const fs::path log = trace / "trace.txt";
        EXPECT_EQ(RunTraced(dir.path, "", log), 0);
        std::vector<Call> calls = SaveCalls(log);
        EXPECT_GE(calls.size(), 5u) << "the trace shows no save";
        return calls;
    }

    // What the next start finds: the set it loads (0, the defaults, also for
    // no file at all), checked against what the case allows.
    void ExpectOldOrNew(Start start, const std::string& what) {
        SCOPED_TRACE(what);
        ProgressCodec::Values values;
        test::ScriptedRandom random;
        const Bytes before = ReadBytes(path);
        const ProgressFile::LoadResult loaded = ProgressFile::Load(values, random, path.string());
        if (start == Start::WithTheFile) {
            EXPECT_EQ(loaded, ProgressFile::LoadResult::Applied) << "the record was lost";
            EXPECT_GE(before.size(), 166u) << "the file was cut short";
            if (before.size() >= 166) {
                EXPECT_TRUE(std::equal(before.end() - 4, before.end(), Bytes{7, 7, 7, 7}.begin()));
            }
        } else {
            EXPECT_TRUE(loaded == ProgressFile::LoadResult::Applied ||
                        loaded == ProgressFile::LoadResult::WroteDefaults)
                << static_cast<int>(loaded);
        }
        const int which = test::WhichSet(values);
        EXPECT_TRUE(which == 0 || which == 1) << "loaded " << test::Show(values);
        for (const auto& entry : fs::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename();
            EXPECT_TRUE(name == "brb.dat" || name == ProgressBackup::NameFor("brb.dat") ||
                        ProgressFile::IsTemporaryName(name, "brb.dat"))
                << "left " << name;
        }
        // The next whole save writes its set and leaves nothing beside it.
        EXPECT_EQ(RunTraced(dir.path, "-e trace=none"), 0);
        EXPECT_EQ(test::Listing(dir.path), (Names{"brb.dat"}));
        ProgressCodec::Values after;
        EXPECT_TRUE(test::Holds(path, after));
        EXPECT_EQ(test::WhichSet(after), 1) << test::Show(after);
    }

    test::TempDir dir{"kopa-fault"};
    test::TempDir trace{"kopa-fault-trace"};
    fs::path path;
};

struct FaultCase {
    const char* name;
    Start start;
    const char* fault;  // strace's inject action
};

class InjectedFaultTest : public SaveFaultTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaultTest, AtEveryCallOfASaveLeavesTheOldOrTheNewRecord) {
    const FaultCase& c = GetParam();
    const std::vector<Call> calls = TraceOneSave(c.start);
    for (const Call& call : calls) {
        Reset(c.start);
        const std::string inject = call.name + ":" + c.fault + ":when=" + std::to_string(call.nth);
        RunTraced(dir.path, "-e trace=" + call.name + " -e inject=" + inject);
        ExpectOldOrNew(c.start, inject + " at " + call.line);
    }
    std::printf("%s: a fault at each of %zu calls of one save\n", c.name, calls.size());
}

std::string FaultName(const testing::TestParamInfo<FaultCase>& fault) {
    return fault.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InjectedFaultTest,
    testing::Values(FaultCase{"IoErrorOverAFile", Start::WithTheFile, "error=EIO"},
                    FaultCase{"FullDiskOverAFile", Start::WithTheFile, "error=ENOSPC"},
                    FaultCase{"KilledOverAFile", Start::WithTheFile, "signal=KILL"},
                    FaultCase{"IoErrorOnAFirstSave", Start::WithNoFile, "error=EIO"},
                    FaultCase{"FullDiskOnAFirstSave", Start::WithNoFile, "error=ENOSPC"},
                    FaultCase{"KilledOnAFirstSave", Start::WithNoFile, "signal=KILL"}),
    FaultName);

// The record written in two parts, the save stopped between them: the write
// of the record is told it wrote only the first `split` bytes (it wrote
// none), so the save writes the rest, and dies at the sync that follows.
// The file then holds the old record's start and the new one's end.
TEST_F(SaveFaultTest, ARecordTornByAPowerCutLeavesTheOldRecordInTheBackup) {
    const std::vector<Call> calls = TraceOneSave(Start::WithTheFile);
    const auto write = std::find_if(calls.begin(), calls.end(), [](const Call& call) {
        return call.name == "pwrite64" && call.line.find(", 162, 0)") != std::string::npos;
    });
    ASSERT_NE(write, calls.end()) << "no write of the record at the file's start";
    const auto sync = std::find_if(write, calls.end(), [](const Call& call) {
        return call.name == "fsync" || call.name == "fdatasync";
    });
    ASSERT_NE(sync, calls.end()) << "the record is never synced";
    int torn = 0;
    for (int split : {1, 40, 81, 120, 158, 161}) {
        SCOPED_TRACE(testing::Message() << "split after " << split << " bytes");
        Reset(Start::WithTheFile);
        const Bytes old = ReadBytes(path);
        RunTraced(dir.path, "-e trace=pwrite64," + sync->name +
                                " -e inject=pwrite64:retval=" + std::to_string(split) +
                                ":when=" + std::to_string(write->nth) + " -e inject=" + sync->name +
                                ":signal=KILL:when=" + std::to_string(sync->nth));
        const Bytes now = ReadBytes(path);
        ASSERT_EQ(now.size(), old.size());
        EXPECT_TRUE(std::equal(old.begin(), old.begin() + split, now.begin()))
            << "the first part was written";
        // Where the two records agree on the bytes around the split, the
        // file is simply one of them.
        const ProgressCodec::Decoded decoded = ProgressCodec::Decode(now.data(), now.size());
        const bool sound = decoded.verdict == ProgressCodec::Verdict::Sound;
        torn += sound ? 0 : 1;
        ProgressCodec::Values values;
        test::ScriptedRandom random;
        EXPECT_EQ(ProgressFile::Load(values, random, path.string()),
                  ProgressFile::LoadResult::Applied);
        if (sound) {
            EXPECT_EQ(test::WhichSet(values), test::WhichSet(decoded.values));
        } else {
            EXPECT_EQ(test::WhichSet(values), 0) << "not the old record: " << test::Show(values);
        }
        EXPECT_EQ(ReadBytes(path), now) << "loading wrote the file";
        ExpectOldOrNew(Start::WithTheFile, "torn at " + std::to_string(split));
    }
    EXPECT_GE(torn, 3) << "the record was hardly ever torn: the test proved little";
}

}  // namespace
}  // namespace kopa
