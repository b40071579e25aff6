// The player's progress against what the player's other copies, other
// accounts and root do: real processes (save_values saving as the game does
// after a clear, strace stalling, stopping or killing them at a chosen
// call) and real accounts (setpriv with uids no one uses). Each case names
// the way progress was once lost that it holds shut.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "progress/progress_saver.h"
#include "progress/save_checks.h"
#include "reliability/test_programs.h"
#include "support/file_bytes.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

extern char** environ;

namespace kopa {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Bytes;
using test::Listing;
using test::MakeValues;
using test::Names;
using test::ReadBytes;
using test::SameValues;
using test::Show;
using Values = ProgressCodec::Values;

// Accounts no one uses: the player, and another account on the machine.
constexpr uid_t Player = 64010;
constexpr uid_t Other = 64011;
// A group the player and the other account share a file in.
constexpr gid_t Shared = 64012;

std::vector<std::string> As(uid_t uid, gid_t gid = 0) {
    const std::string id = std::to_string(uid);
    const std::string group = std::to_string(gid == 0 ? uid : gid);
    return {"setpriv", "--reuid=" + id, "--regid=" + group, "--clear-groups", "--"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// save_values's command line for these values.
// The save program where the other accounts can run it. The build tree may
// lie in a folder that only root may enter (a clone in /root, say), so the
// program is copied into a folder of its own that every account may enter.
const fs::path& ReachableSaveProgram() {
    constexpr fs::perms everyone = fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec;
    static const test::TempDir bin{"kopa-threats-bin"};
    static const fs::path program = [] {
        fs::permissions(bin.path, everyone);
        const fs::path copy = bin / "save_values";
        fs::copy_file(test::SaveValuesProgram(), copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, everyone);
        return copy;
    }();
    return program;
}

std::vector<std::string> SaveCommand(const fs::path& path, const Values& values) {
    std::vector<std::string> command = {ReachableSaveProgram().string(), path.string(),
                                        std::to_string(values.record.clearedLevels)};
    for (int best : values.best) command.push_back(std::to_string(best));
    return command;
}

// strace in front of a command, quiet, with these options.
std::vector<std::string> Traced(const std::vector<std::string>& options) {
    return std::vector<std::string>{"strace", "-qq", "-o", "/dev/null"} + options;
}

bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A program run as a child, its standard output read mark by mark, its
// environment this one's with `env` ("NAME=value") on top.
class Child {
  public:
    Child(const std::vector<std::string>& command, const std::vector<std::string>& env = {}) {
        int out[2];
        int in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return;
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& mine : env)
                replaced = replaced || entry.substr(0, entry.find('=') + 1) ==
                                           mine.substr(0, mine.find('=') + 1);
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> argv;
        for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(in[0], STDIN_FILENO);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        output = out[0];
        input = in[1];
    }
    ~Child() {
        if (input >= 0) ::close(input);
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        if (output >= 0) ::close(output);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The next mark it writes, or 0 at its end or after `patience`.
    char Next(std::chrono::milliseconds patience = 20s) {
        pollfd ready{output, POLLIN, 0};
        char c = 0;
        if (::poll(&ready, 1, static_cast<int>(patience.count())) != 1 ||
            ::read(output, &c, 1) != 1)
            return 0;
        seen += c;
        return c;
    }
    // Everything it writes until it ends (20 s at most).
    std::string Rest() {
        while (Next() != 0) {
        }
        return seen;
    }
    // Its exit status (128 and the signal for one it died of), once ended.
    int Wait() {
        if (ended) return status;
        int raw = 0;
        if (::waitpid(pid, &raw, 0) == pid)
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        ended = true;
        return status;
    }
    void CloseInput() {
        ::close(input);
        input = -1;
    }
    pid_t Pid() const { return pid; }

    std::string seen;

  private:
    pid_t pid = -1;
    int output = -1;
    int input = -1;
    bool ended = false;
    int status = -1;
};

// The one child of process `parent` (strace's tracee), or -1.
pid_t ChildOf(pid_t parent) {
    for (auto waited = 0ms; waited < 5s; waited += 10ms) {
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" +
                               std::to_string(parent) + "/children");
        pid_t child = -1;
        if (children >> child) return child;
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

bool WaitFor(const std::function<bool()>& holds, std::chrono::milliseconds patience = 10s) {
    for (auto waited = 0ms; waited < patience; waited += 10ms) {
        if (holds()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return holds();
}

std::optional<Values> Held(const fs::path& path) {
    Values values;
    if (!test::Holds(path, values)) return std::nullopt;
    return values;
}

std::string Shown(const std::optional<Values>& values) {
    return values ? Show(*values) : "no sound record";
}

void Own(const fs::path& path, uid_t uid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path << ": " << std::strerror(errno);
}

// Loads `path` as user `uid` (with `runtime` as its runtime folder, if
// any), from `values`; what the load said and the values it ended with.
struct Loaded {
    ProgressFile::LoadResult result;
    int cleared;
};
Loaded LoadAs(uid_t uid, const fs::path& path, const Values& values, const fs::path& runtime = {}) {
    const int code = test::AsAnotherUser(
        [&] {
            if (runtime.empty())
                ::unsetenv("XDG_RUNTIME_DIR");
            else
                ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            Values read = values;
            test::ScriptedRandom random;
            const int result = static_cast<int>(ProgressFile::Load(read, random, path.string()));
            return result * 100 + read.record.clearedLevels;
        },
        uid, uid);
    return {static_cast<ProgressFile::LoadResult>(code / 100), code % 100};
}

class SaveThreatsTest : public testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs as root and as other accounts";
        if (!Have("setpriv")) GTEST_SKIP() << "needs setpriv";
        fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        home = dir / "home";
        fs::create_directory(home);
        Own(home, Player);
        runtime = dir / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        Own(runtime, Player);
        path = home / "brb.dat";
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // The player's file holding `values`.
    void PlayersFile(const Values& values, const fs::path& at = {}) {
        const fs::path file = at.empty() ? path : at;
        test::WriteBytes(file, test::SoundFile(values, 6));
        Own(file, Player);
    }
    std::vector<std::string> Env(bool withRuntime = true) const {
        return {"XDG_RUNTIME_DIR=" + (withRuntime ? runtime.string() : std::string())};
    }
    // The backups of the record, as the game names them.
    Names Backups(const fs::path& folder) const {
        Names backups;
        for (const std::string& name : Listing(folder))
            if (name.find(".kopa-backup") != std::string::npos) backups.push_back(name);
        return backups;
    }

    test::TempDir dir{"kopa-threats"};
    fs::path home;
    fs::path runtime;
    fs::path path;
};

// --- 1 and 11: a copy stalled or stopped while it holds the lock ----------

enum class Stall { SlowSync, StoppedInSync };

struct StallCase {
    const char* name;
    Stall stall;
    bool runtimeFolder;
    bool groupShared = false;  // A is another account, sharing the file through a group
};

class StalledCopyTest : public SaveThreatsTest, public testing::WithParamInterface<StallCase> {
  protected:
    // Copy A saving (cleared 2, best 40 and 20) as the player, its first
    // sync (its backup's, under the lock) held for 1.5 s; stopped there too
    // for StoppedInSync. Returns once A holds the lock with its backup made.
    std::unique_ptr<Child> StartStalledCopy(Stall stall, bool withRuntime, pid_t& tracee,
                                            bool groupShared = false) {
        std::vector<std::string> env = Env(withRuntime);
        if (groupShared) {
            // The other account, with a runtime folder of its own.
            const fs::path own = dir / "runtime-other";
            fs::create_directory(own);
            fs::permissions(own, fs::perms::owner_all);
            Own(own, Other);
            env = {"XDG_RUNTIME_DIR=" + own.string()};
        }
        auto copy = std::make_unique<Child>(
            (groupShared ? As(Other, Shared) : As(Player)) +
                Traced({"-e", "trace=fsync", "-e", "inject=fsync:delay_enter=1500000:when=1"}) +
                SaveCommand(path, MakeValues(2, {40, 20})),
            env);
        tracee = ChildOf(copy->Pid());
        // Never a signal to -1: as root that would stop every process there is.
        if (tracee <= 0) {
            ADD_FAILURE() << "copy A's traced save never started";
            return copy;
        }
        const bool backedUp = WaitFor([&] { return !Backups(home).empty(); });
        EXPECT_TRUE(backedUp) << "copy A never made its backup";
        // Stopped by stopping its tracer: a traced save then halts at its
        // next system call and stays there until strace goes on. A SIGSTOP
        // to the save itself goes through strace, which did not always
        // keep it stopped on a loaded machine.
        if (stall == Stall::StoppedInSync) ::kill(copy->Pid(), SIGSTOP);
        return copy;
    }
};

TEST_P(StalledCopyTest, AnotherCopysClearWaitsItsTurnAndNothingIsLowered) {
    const StallCase& c = GetParam();
    if (!Have("strace")) GTEST_SKIP() << "needs strace";
    PlayersFile(MakeValues(1, {10}));
    if (c.groupShared) {
        ASSERT_EQ(::chown(path.c_str(), Player, Shared), 0);
        ASSERT_EQ(::chown(home.c_str(), Player, Shared), 0);
        fs::permissions(home, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                  fs::perms::others_exec);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write);
    }
    pid_t tracee = -1;
    const auto a = StartStalledCopy(c.stall, c.runtimeFolder, tracee, c.groupShared);
    ASSERT_GT(tracee, 0);
    // Copy B clears level 3 with a best of 51 meanwhile.
    Child b((c.groupShared ? As(Player, Shared) : As(Player)) +
                SaveCommand(path, MakeValues(3, {-1, -1, 51})),
            Env(c.runtimeFolder));
    EXPECT_EQ(b.Next(), 'd') << "B did not wait for A's save: " << b.seen;
    if (c.stall == Stall::StoppedInSync) {
        // Long past A's slow sync: A is stopped, and B still waits.
        std::this_thread::sleep_for(2s);
        EXPECT_TRUE(SameValues(*Held(path), MakeValues(1, {10}))) << Shown(Held(path));
        EXPECT_FALSE(Backups(home).empty()) << "A's backup went while A still had to write";
        ::kill(a->Pid(), SIGCONT);
    }
    EXPECT_EQ(a->Wait(), 0);
    EXPECT_EQ(b.Rest(), "ds");
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_TRUE(SameValues(*Held(path), MakeValues(3, {40, 20, 51}))) << Shown(Held(path));
    EXPECT_TRUE(Backups(home).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledCopyTest,
    testing::Values(StallCase{"SlowSync", Stall::SlowSync, true},
                    StallCase{"SlowSyncWithoutARuntimeFolder", Stall::SlowSync, false},
                    StallCase{"StoppedInSync", Stall::StoppedInSync, true},
                    StallCase{"StoppedInSyncWithoutARuntimeFolder", Stall::StoppedInSync, false},
                    StallCase{"SlowSyncOfAnotherAccountInAGroupSharedFile", Stall::SlowSync, true,
                              true}),
    [](const testing::TestParamInfo<StallCase>& c) { return std::string(c.param.name); });

// The game's own save, in this process, while a stopped copy holds the lock:
// deferred without writing, and written, merged, once the lock is free.
TEST_F(StalledCopyTest, TheGamesSaveIsDeferredWhileAStoppedCopyHoldsTheLock) {
    if (!Have("strace")) GTEST_SKIP() << "needs strace";
    PlayersFile(MakeValues(1, {10}));
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);  // root's copy, run by sudo
    pid_t tracee = -1;
    const auto a = StartStalledCopy(Stall::StoppedInSync, true, tracee);
    ASSERT_GT(tracee, 0);
    const Bytes before = ReadBytes(path);
    ProgressSaver saver(path.string());
    test::ScriptedRandom random;
    const ProgressFile::SaveResult first = saver.Save(MakeValues(3, {-1, -1, 51}), random);
    EXPECT_TRUE(first.deferred()) << first.error.message();
    const ProgressFile::SaveResult again = saver.Retry(random);
    EXPECT_TRUE(again.deferred()) << again.error.message();
    EXPECT_EQ(ReadBytes(path), before) << "a deferred save wrote";
    ::kill(a->Pid(), SIGCONT);
    EXPECT_EQ(a->Wait(), 0);
    const ProgressFile::SaveResult freed = saver.Retry(random);
    ASSERT_TRUE(freed.ok()) << freed.error.message();
    EXPECT_FALSE(saver.Pending());
    EXPECT_TRUE(SameValues(*Held(path), MakeValues(3, {40, 20, 51}))) << Shown(Held(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, Player);
}

// --- 2: another account's shared lock on a readable brb.dat --------------

class SharedLockTest : public SaveThreatsTest, public testing::WithParamInterface<bool> {};

TEST_P(SharedLockTest, ThreeCopiesSavingAtOnceLoseNothing) {
    const bool withRuntime = GetParam();
    const int trials = withRuntime ? 20 : 3;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        PlayersFile(MakeValues(0, {}));
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
        Child holder(As(Other) + std::vector<std::string>{ReachableSaveProgram().string(), "--hold",
                                                          path.string()});
        ASSERT_EQ(holder.Next(), 'h') << "the other account could not lock the file";
        std::vector<std::unique_ptr<Child>> copies;
        for (int copy = 0; copy < 3; ++copy) {
            Values values = MakeValues(copy + 1, {});
            values.best[copy] = 10 * copy + trial;
            copies.push_back(
                std::make_unique<Child>(As(Player) + SaveCommand(path, values), Env(withRuntime)));
        }
        if (!withRuntime) {
            // Without a runtime folder the reader's lock defers them all,
            // for as long as it is held, and nothing is written meanwhile.
            for (auto& copy : copies) EXPECT_EQ(copy->Next(), 'd');
            EXPECT_TRUE(SameValues(*Held(path), MakeValues(0, {}))) << Shown(Held(path));
        }
        holder.CloseInput();
        for (auto& copy : copies) {
            // With the lock in the runtime folder the reader's lock does not
            // count; the three copies may still make one another wait past a
            // tick's patience on a busy machine, and then save once it frees.
            const std::string rest = copy->Rest();
            if (withRuntime)
                EXPECT_TRUE(rest == "s" || rest == "ds") << rest;
            else
                EXPECT_EQ(rest, "ds");
            EXPECT_EQ(copy->Wait(), 0);
        }
        EXPECT_EQ(holder.Wait(), 0);
        const std::optional<Values> held = Held(path);
        ASSERT_TRUE(held);
        EXPECT_TRUE(SameValues(*held, MakeValues(3, {trial, 10 + trial, 20 + trial})))
            << Show(*held);
    }
}

INSTANTIATE_TEST_SUITE_P(Runtime, SharedLockTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& c) {
                             return std::string(c.param ? "WithARuntimeFolder"
                                                        : "WithoutARuntimeFolder");
                         });

// --- 3: a backup left by a save killed after its write -------------------

enum class Then { Sound, Emptied, Damaged };

class LeftoverBackupTest : public SaveThreatsTest, public testing::WithParamInterface<Then> {};

TEST_P(LeftoverBackupTest, NeverBringsBackAnOlderRecord) {
    if (!Have("strace")) GTEST_SKIP() << "needs strace";
    PlayersFile(MakeValues(1, {10}));
    // Killed at the backup's removal, the record written and synced.
    Child save(As(Player) +
                   Traced({"-e", "trace=unlinkat", "-e", "inject=unlinkat:signal=KILL:when=1"}) +
                   SaveCommand(path, MakeValues(3, {10, 20, 30})),
               Env());
    save.Wait();
    ASSERT_EQ(Backups(home).size(), 1u) << "no backup was left";
    ASSERT_TRUE(SameValues(*Held(path), MakeValues(3, {10, 20, 30}))) << Shown(Held(path));
    using LoadResult = ProgressFile::LoadResult;
    if (GetParam() == Then::Emptied) fs::resize_file(path, 0);
    if (GetParam() == Then::Damaged) {
        Bytes bytes = ReadBytes(path);
        bytes[50] ^= 0x40;
        test::WriteBytes(path, bytes);
    }
    const Loaded loaded = LoadAs(Player, path, MakeValues(0, {}), runtime);
    switch (GetParam()) {
        case Then::Sound:
            EXPECT_EQ(loaded.result, LoadResult::Applied);
            EXPECT_EQ(loaded.cleared, 3);
            EXPECT_TRUE(Backups(home).empty()) << "the leftover stayed beside a sound file";
            break;
        case Then::Emptied:
            // No progress, as for any empty file: never the older record.
            EXPECT_EQ(loaded.result, LoadResult::WroteDefaults);
            EXPECT_EQ(loaded.cleared, 0);
            EXPECT_TRUE(SameValues(*Held(path), MakeValues(0, {}))) << Shown(Held(path));
            break;
        case Then::Damaged:
            EXPECT_EQ(loaded.result, LoadResult::Ignored);
            EXPECT_EQ(loaded.cleared, 0);
            break;
    }
}

std::string ThenName(const testing::TestParamInfo<Then>& c) {
    static const char* const names[] = {"Sound", "Emptied", "Damaged"};
    return names[static_cast<int>(c.param)];
}

INSTANTIATE_TEST_SUITE_P(Files, LeftoverBackupTest,
                         testing::Values(Then::Sound, Then::Emptied, Then::Damaged), ThenName);

// --- 4 and 10: a torn record, then a new inode, or reached by its link ---

// Runs a save of `values` to `through` as the player that tears its record
// (its write told it wrote 81 bytes, the rest written after them, then
// killed at the record's sync); false if the record is not torn after it.
bool TearASave(const fs::path& through, const fs::path& file, const Values& values,
               const std::vector<std::string>& env) {
    // The save's calls: the backup's write and sync, the folder's sync,
    // then the record's write and sync.
    Child save(As(Player) +
                   Traced({"-e", "trace=pwrite64,fsync", "-e", "inject=pwrite64:retval=81:when=2",
                           "-e", "inject=fsync:signal=KILL:when=3"}) +
                   SaveCommand(through, values),
               env);
    save.Wait();
    const Bytes now = ReadBytes(file);
    return !now.empty() &&
           ProgressCodec::Decode(now.data(), now.size()).verdict != ProgressCodec::Verdict::Sound;
}

enum class Renumbered { SameFile, CopyOfItself, OverlayRemount, ThroughALink };

class TornRecordTest : public SaveThreatsTest, public testing::WithParamInterface<Renumbered> {};

TEST_P(TornRecordTest, IsRestoredFromTheBackupBesideTheFile) {
    if (!Have("strace")) GTEST_SKIP() << "needs strace";
    const Renumbered how = GetParam();
    fs::path file = path;
    fs::path through = path;
    std::string overlay;
    if (how == Renumbered::OverlayRemount) {
        for (const char* part : {"lower", "upper", "work", "merged"}) {
            fs::create_directory(dir / part);
            Own(dir / part, Player);
        }
        overlay = "lowerdir=" + (dir / "lower").string() + ",upperdir=" + (dir / "upper").string() +
                  ",workdir=" + (dir / "work").string();
        PlayersFile(MakeValues(1, {10}), dir / "lower" / "brb.dat");
        if (::mount("overlay", (dir / "merged").c_str(), "overlay", 0, overlay.c_str()) != 0)
            GTEST_SKIP() << "this row needs an overlay mount, which cannot be made here: "
                         << std::strerror(errno) << "; the copy of the file stands in for it";
        ::chown((dir / "merged").c_str(), Player, Player);
        file = through = dir / "merged" / "brb.dat";
    } else if (how == Renumbered::ThroughALink) {
        // The player's link to the file in another folder of the player's.
        fs::create_directory(dir / "real");
        Own(dir / "real", Player);
        file = dir / "real" / "brb.dat";
        PlayersFile(MakeValues(1, {10}), file);
        fs::create_symlink("../real/brb.dat", path);
        Own(path, Player);
    } else {
        PlayersFile(MakeValues(1, {10}));
    }
    const bool torn = TearASave(through, file, MakeValues(3, {30, 30, 30}), Env());
    const std::size_t backups = Backups(file.parent_path()).size();
    if (how == Renumbered::OverlayRemount) ::umount2((dir / "merged").c_str(), MNT_DETACH);
    ASSERT_TRUE(torn) << "the save's record was not torn";
    EXPECT_EQ(backups, 1u) << "no backup beside the file";
    if (how == Renumbered::ThroughALink) {
        EXPECT_TRUE(Backups(home).empty()) << "a backup beside the link";
    }
    if (how == Renumbered::CopyOfItself) {
        struct stat before {};
        ::stat(file.c_str(), &before);
        fs::copy_file(file, dir / "copy");
        fs::rename(dir / "copy", file);
        Own(file, Player);
        struct stat after {};
        ::stat(file.c_str(), &after);
        ASSERT_NE(after.st_ino, before.st_ino);
    }
    if (how == Renumbered::OverlayRemount) {
        ASSERT_EQ(::mount("overlay", (dir / "merged").c_str(), "overlay", 0, overlay.c_str()), 0)
            << std::strerror(errno);
    }
    // The next start, by the file's own name.
    const Loaded loaded = LoadAs(Player, file, MakeValues(0, {}), runtime);
    if (how == Renumbered::OverlayRemount) ::umount2((dir / "merged").c_str(), MNT_DETACH);
    EXPECT_EQ(loaded.result, ProgressFile::LoadResult::Applied);
    EXPECT_EQ(loaded.cleared, 1) << "not the record the torn save wrote over";
}

std::string RenumberedName(const testing::TestParamInfo<Renumbered>& c) {
    static const char* const names[] = {"SameFile", "CopyOfItself", "OverlayRemount",
                                        "ThroughALink"};
    return names[static_cast<int>(c.param)];
}

INSTANTIATE_TEST_SUITE_P(Files, TornRecordTest,
                         testing::Values(Renumbered::SameFile, Renumbered::CopyOfItself,
                                         Renumbered::OverlayRemount, Renumbered::ThroughALink),
                         RenumberedName);

// --- 5 and 6: root, with the player's HOME and in the player's folder ----

// What in `tree` is not the player's.
Names NotThePlayers(const fs::path& tree) {
    Names found;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && st.st_uid != Player)
            found.push_back(entry.path().lexically_relative(tree).string());
    }
    return found;
}

TEST_F(SaveThreatsTest, RootWithThePlayersHomeLeavesNothingThePlayerCannotChange) {
    const fs::path game = test::GameProgram();
    if (!fs::is_regular_file(game)) GTEST_SKIP() << "no game binary in this build";
    // As `sudo -E kopa --user-data` runs it: root, with the player's HOME.
    {
        Child run({game.string(), "--user-data"},
                  {"HOME=" + home.string(), "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=" + runtime.string(),
                   "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
        const fs::path made = home / ".local" / "share" / "kopa" / "brb.dat";
        EXPECT_TRUE(WaitFor([&] { return fs::exists(made) && fs::file_size(made) >= 162; }))
            << "the game never wrote its file";
        ::kill(run.Pid(), SIGTERM);
        run.Wait();
    }
    EXPECT_EQ(NotThePlayers(home), Names{});
    // The player can go on: make a folder beside the game's, and save.
    Child player(As(Player) + std::vector<std::string>{
                                  "mkdir", (home / ".local" / "share" / "applications").string()});
    EXPECT_EQ(player.Wait(), 0) << "the player cannot make a folder in ~/.local/share";
    Child save(As(Player) +
                   SaveCommand(home / ".local" / "share" / "kopa" / "brb.dat", MakeValues(2, {5})),
               Env());
    EXPECT_EQ(save.Rest(), "s");
}

TEST_F(SaveThreatsTest, RootsBackupAndNewFileAreThePlayersToReplaceAndRemove) {
    if (!Have("strace")) GTEST_SKIP() << "needs strace";
    // Root saves where the player has no file yet: the file is the player's.
    Child first(SaveCommand(path, MakeValues(1, {10})), Env());
    EXPECT_EQ(first.Rest(), "s");
    EXPECT_EQ(NotThePlayers(home), Names{});
    // Root's save killed after its backup, before its record.
    Child killed(Traced({"-e", "trace=pwrite64", "-e", "inject=pwrite64:signal=KILL:when=2"}) +
                     SaveCommand(path, MakeValues(2, {20})),
                 Env());
    killed.Wait();
    EXPECT_EQ(Backups(home).size(), 1u) << "the kill left no backup";
    EXPECT_EQ(NotThePlayers(home), Names{});
    // The player's next save replaces it and removes it.
    Child player(As(Player) + SaveCommand(path, MakeValues(3, {30})), Env());
    EXPECT_EQ(player.Rest(), "s");
    EXPECT_TRUE(Backups(home).empty());
    EXPECT_TRUE(SameValues(*Held(path), MakeValues(3, {30}))) << Shown(Held(path));
    EXPECT_EQ(NotThePlayers(runtime), Names{}) << "a lock file of root's";
}

TEST_F(SaveThreatsTest, RootNeverWritesThroughThePlayersLinkToARootFile) {
    // Root's own file, which only root may read and write, and the player's
    // link to it in the player's folder, which is not sticky.
    const fs::path secret = dir / "secret";
    const Bytes secretBytes(300, 0x5A);
    test::WriteBytes(secret, secretBytes);
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(secret, path);
    Own(path, Player);
    Child save(SaveCommand(path, MakeValues(5, {99})), Env());
    EXPECT_EQ(save.Rest(), "f");
    EXPECT_EQ(ReadBytes(secret), secretBytes) << "root wrote through the player's link";
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Listing(dir.path), (Names{"home", "runtime", "secret"}));
}

// --- 7: another account plants the backup's name --------------------------

enum class Planted { File, Fifo, Link, EveryName };

class PlantedBackupTest : public SaveThreatsTest, public testing::WithParamInterface<Planted> {};

TEST_P(PlantedBackupTest, MakesTheSaveTakeAnotherNameOrSaySo) {
    if (!Have("strace")) GTEST_SKIP() << "needs strace";
    // A shared sticky folder, as /tmp is.
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    path = shared / "brb.dat";
    PlayersFile(MakeValues(1, {10}));
    const Planted kind = GetParam();
    const int names = kind == Planted::EveryName ? 4 : 1;
    for (int k = 0; k < names; ++k) {
        const fs::path name = shared / (".brb.dat.kopa-backup" +
                                        (k == 0 ? std::string() : "-" + std::to_string(k + 1)));
        if (kind == Planted::Fifo) {
            ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
        } else if (kind == Planted::Link) {
            fs::create_symlink(dir / "nowhere", name);
        } else {
            test::WriteBytes(name, {1, 2, 3});
        }
        Own(name, Other);
    }
    if (kind == Planted::EveryName) {
        Child save(As(Player) + SaveCommand(path, MakeValues(2, {20})), Env());
        EXPECT_EQ(save.Rest(), "ws") << "the save ran without a backup and did not say so";
        EXPECT_TRUE(SameValues(*Held(path), MakeValues(2, {20}))) << Shown(Held(path));
        return;
    }
    // Killed at its record's write: what it made to protect the record.
    Child killed(As(Player) +
                     Traced({"-e", "trace=pwrite64", "-e", "inject=pwrite64:signal=KILL:when=2"}) +
                     SaveCommand(path, MakeValues(2, {20})),
                 Env());
    killed.Wait();
    const fs::path second = shared / ".brb.dat.kopa-backup-2";
    struct stat st {};
    ASSERT_EQ(::lstat(second.c_str(), &st), 0) << "no backup under the next name";
    EXPECT_EQ(st.st_uid, Player);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The next save of the player's runs whole and removes only its own.
    Child save(As(Player) + SaveCommand(path, MakeValues(2, {20})), Env());
    EXPECT_EQ(save.Rest(), "s");
    EXPECT_EQ(Backups(shared), Names{".brb.dat.kopa-backup"});
}

std::string PlantedName(const testing::TestParamInfo<Planted>& c) {
    static const char* const names[] = {"File", "Fifo", "Link", "EveryName"};
    return names[static_cast<int>(c.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedBackupTest,
                         testing::Values(Planted::File, Planted::Fifo, Planted::Link,
                                         Planted::EveryName),
                         PlantedName);

// --- 8: a file the player may write but not read --------------------------

TEST_F(SaveThreatsTest, AFileThePlayerMayWriteButNotReadIsNeverLowered) {
    PlayersFile(MakeValues(5, {50, 40, 30, 20, 10}));
    fs::permissions(path, fs::perms::owner_write);
    const Bytes before = ReadBytes(path);
    Child save(As(Player) + SaveCommand(path, MakeValues(1, {60})), Env());
    EXPECT_EQ(save.Rest(), "f");
    EXPECT_EQ(save.Wait(), 1);
    EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace kopa
