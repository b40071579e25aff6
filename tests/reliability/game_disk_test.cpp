// The game itself (build/kopa, on the offscreen platform) started on a good
// disk, a disk with no free block, one with no free inode and in a read-only
// directory, with a sound, a damaged, an empty or no brb.dat. It must come up
// and stay up; it writes a first record only where it finds none (no file or
// an empty one) and the disk has room for it, and leaves every other file
// exactly as it found it.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "progress/save_checks.h"
#include "reliability/test_programs.h"
#include "support/file_bytes.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Names;
using test::ReadBytes;
using test::WriteBytes;
using namespace std::chrono_literals;

// A sound file with every level cleared and a tail after its 162 bytes.
Bytes SoundFile() {
    return test::SoundFile(test::MakeValues(5, {31, 42, 53, 64, 75}), 40);
}

Bytes DamagedFile() {
    Bytes file = SoundFile();
    file[158] ^= 0x5A;
    return file;
}

// Whether anything has opened brb.dat in a directory or created a save's
// temporary file there since the watch began: the sign that the game has
// come as far as loading its progress.
class ProgressWatch {
  public:
    explicit ProgressWatch(const fs::path& dir) : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd >= 0) ::inotify_add_watch(fd, dir.c_str(), IN_OPEN | IN_CREATE);
    }
    ~ProgressWatch() {
        if (fd >= 0) ::close(fd);
    }
    bool Seen() {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while (!seen && fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const std::string name = event->len > 0 ? event->name : "";
                if (name == "brb.dat" || ProgressFile::IsTemporaryName(name, "brb.dat"))
                    seen = true;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

  private:
    int fd;
    bool seen = false;
};

// How the game's run went.
struct GameRun {
    bool stayedUp = false;     // still running two seconds after the start
    bool endedByTerm = false;  // ended within seconds of SIGTERM
    std::string console;       // what it printed
};

class GameDiskTest : public testing::Test {
  protected:
    void SetUp() override {
        game = test::GameProgram();
        if (!fs::is_regular_file(game)) GTEST_SKIP() << "no game binary in this build";
        work = root / "work";
        fs::create_directory(work);
        fs::create_directory(root / "runtime");
    }

    // `work` becomes a tiny tmpfs holding `file` as brb.dat (if any), then
    // filled up: to the last block, or to the last inode. The names of the
    // files that fill it go to `filling`.
    bool MountFullDisk(const std::optional<Bytes>& file, bool inodes, Names& filling) {
        const char* options = inodes ? "nr_inodes=16,mode=0755" : "size=64k,mode=0755";
        if (::mount("tmpfs", work.c_str(), "tmpfs", 0, options) != 0) return false;
        folder.Mounted(work);
        if (file) WriteBytes(work / "brb.dat", *file);
        filling = test::FillDisk(work, inodes);
        return true;
    }

    // `work` holds `file` as brb.dat (if any) and becomes read-only through a
    // bind mount, which stops root as well.
    bool MountReadOnly(const std::optional<Bytes>& file) {
        if (file) WriteBytes(work / "brb.dat", *file);
        if (::mount(work.c_str(), work.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        folder.Mounted(work);
        return ::mount(nullptr, work.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
               0;
    }

    Names Listing() {
        Names names;
        for (const auto& entry : fs::directory_iterator(work))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Starts the game in `work`, lets it run for two seconds (and on, up to
    // ten, until `ready` holds, when given), then ends it with SIGTERM.
    GameRun RunGame(const std::function<bool()>& ready = nullptr) {
        GameRun run;
        const fs::path console = root / "console.txt";
        const pid_t pid = ::fork();
        if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
        if (pid == 0) {
            const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || ::chdir(work.c_str()) != 0) ::_exit(126);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
            ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
            ::execl(game.c_str(), game.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        bool ended = false;
        for (auto waited = 0ms;
             !ended && waited < 10000ms && (waited < 2000ms || (ready && !ready()));
             waited += 50ms) {
            std::this_thread::sleep_for(50ms);
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
        }
        run.stayedUp = !ended;
        if (!ended) {
            ::kill(pid, SIGTERM);
            for (auto waited = 0ms; waited < 5000ms && !ended; waited += 20ms) {
                std::this_thread::sleep_for(20ms);
                ended = ::waitpid(pid, &status, WNOHANG) == pid;
            }
            if (!ended) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
            run.endedByTerm = ended && ((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ||
                                        (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        }
        const Bytes text = ReadBytes(console);
        run.console.assign(text.begin(), text.end());
        if (!run.stayedUp)
            run.console += "\n(ended by itself with status " + std::to_string(status) + ")";
        return run;
    }

    void ExpectUpAndEndedByTerm(const GameRun& run) {
        EXPECT_TRUE(run.stayedUp) << "the game did not stay up; it printed:\n" << run.console;
        if (run.stayedUp) {
            EXPECT_TRUE(run.endedByTerm) << run.console;
        }
    }

    // Runs the game and makes sure that it did come to its progress file.
    void RunUntilItLoads() {
        ProgressWatch watch(work);
        ExpectUpAndEndedByTerm(RunGame([&] { return watch.Seen(); }));
        EXPECT_TRUE(watch.Seen()) << "the game never came to brb.dat";
    }

    fs::path game;
    test::TempDir folder{"kopa-game"};
    const fs::path root = folder.path;
    fs::path work;
};

enum class Disk { Good, NoFreeBlock, NoFreeInode, ReadOnly };
enum class File { Sound, Damaged, Empty, None };

struct DiskCase {
    const char* name;
    Disk disk;
    File file;
    bool writesARecord;  // the first paint writes a record of no progress
};

class GameOnADiskTest : public GameDiskTest, public testing::WithParamInterface<DiskCase> {};

TEST_P(GameOnADiskTest, StartsAndWritesOnlyWhereItFindsNoRecord) {
    const DiskCase& c = GetParam();
    std::optional<Bytes> file;
    if (c.file == File::Sound) file = SoundFile();
    if (c.file == File::Damaged) file = DamagedFile();
    if (c.file == File::Empty) file = Bytes{};
    Names expected;
    bool prepared = true;
    switch (c.disk) {
        case Disk::Good:
            if (file) WriteBytes(work / "brb.dat", *file);
            break;
        case Disk::NoFreeBlock:
        case Disk::NoFreeInode:
            prepared = MountFullDisk(file, c.disk == Disk::NoFreeInode, expected);
            break;
        case Disk::ReadOnly:
            prepared = MountReadOnly(file);
            break;
    }
    if (!prepared) GTEST_SKIP() << "cannot mount that disk here: " << std::strerror(errno);
    if (file || c.writesARecord) expected.push_back("brb.dat");
    std::sort(expected.begin(), expected.end());

    if (c.writesARecord) {
        ExpectUpAndEndedByTerm(RunGame([&] { return ReadBytes(work / "brb.dat").size() == 162; }));
        const Bytes written = ReadBytes(work / "brb.dat");
        ASSERT_EQ(written.size(), 162u) << "no first paint within ten seconds";
        const ProgressCodec::Decoded decoded =
            ProgressCodec::Decode(written.data(), written.size());
        ASSERT_EQ(decoded.verdict, ProgressCodec::Verdict::Sound);
        EXPECT_EQ(decoded.values.record.clearedLevels, 0);
    } else if (!file && (c.disk == Disk::ReadOnly || c.disk == Disk::NoFreeInode)) {
        // A missing file where no file can be made leaves no trace of the
        // game's attempt; the other cases show that it gets that far.
        ExpectUpAndEndedByTerm(RunGame());
    } else {
        RunUntilItLoads();
        if (file) {
            EXPECT_EQ(ReadBytes(work / "brb.dat"), *file);
        }
    }
    EXPECT_EQ(Listing(), expected);
}

std::string DiskCaseName(const testing::TestParamInfo<DiskCase>& disk) {
    return disk.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Disks, GameOnADiskTest,
    testing::Values(DiskCase{"GoodDiskNoFile", Disk::Good, File::None, true},
                    DiskCase{"GoodDiskSoundFile", Disk::Good, File::Sound, false},
                    DiskCase{"NoFreeBlockSoundFile", Disk::NoFreeBlock, File::Sound, false},
                    DiskCase{"NoFreeBlockDamagedFile", Disk::NoFreeBlock, File::Damaged, false},
                    DiskCase{"NoFreeBlockEmptyFile", Disk::NoFreeBlock, File::Empty, false},
                    DiskCase{"NoFreeBlockNoFile", Disk::NoFreeBlock, File::None, false},
                    DiskCase{"NoFreeInodeSoundFile", Disk::NoFreeInode, File::Sound, false},
                    DiskCase{"NoFreeInodeEmptyFile", Disk::NoFreeInode, File::Empty, true},
                    DiskCase{"NoFreeInodeNoFile", Disk::NoFreeInode, File::None, false},
                    DiskCase{"ReadOnlySoundFile", Disk::ReadOnly, File::Sound, false},
                    DiskCase{"ReadOnlyDamagedFile", Disk::ReadOnly, File::Damaged, false},
                    DiskCase{"ReadOnlyEmptyFile", Disk::ReadOnly, File::Empty, false},
                    DiskCase{"ReadOnlyNoFile", Disk::ReadOnly, File::None, false}),
    DiskCaseName);

}  // namespace
}  // namespace kopa
