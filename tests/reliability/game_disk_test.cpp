// The game itself (build/kopa, on the offscreen platform) started where its
// progress file cannot be written: on a full disk and in a read-only
// directory. It must come up and stay up, and leave brb.dat exactly as it
// found it; with no brb.dat on a full disk it must still start.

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
#include <thread>
#include <vector>

#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "reliability/test_programs.h"
#include "support/file_bytes.h"
#include "support/scripted_random.h"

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
    ProgressCodec::Values values;
    values.record.clearedLevels = 5;
    const int best[5] = {31, 42, 53, 64, 75};
    std::copy(best, best + 5, values.best);
    test::ScriptedRandom random;
    random.fallback = 777;
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, random);
    Bytes file(bytes.begin(), bytes.end());
    for (int i = 0; i < 40; ++i) file.push_back(static_cast<unsigned char>(i * 11));
    return file;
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
        std::string pattern = (fs::temp_directory_path() / "kopa-game-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        work = root / "work";
        fs::create_directory(work);
        fs::create_directory(root / "runtime");
    }

    void TearDown() override {
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        std::error_code error;
        if (!root.empty()) fs::remove_all(root, error);
    }

    // `work` becomes a tiny tmpfs holding `file` as brb.dat (if any), then
    // filled up to the last block.
    bool MountFullDisk(const std::optional<Bytes>& file) {
        if (::mount("tmpfs", work.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) return false;
        mounts.push_back(work);
        if (file) WriteBytes(work / "brb.dat", *file);
        const int fill = ::open((work / "fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fill, 0);
        const std::vector<char> block(4096, 'x');
        while (::write(fill, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fill);
        return true;
    }

    // `work` holds `file` as brb.dat (if any) and becomes read-only through a
    // bind mount, which stops root as well.
    bool MountReadOnly(const std::optional<Bytes>& file) {
        if (file) WriteBytes(work / "brb.dat", *file);
        if (::mount(work.c_str(), work.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        mounts.push_back(work);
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

    void RunOnAFullDisk(const std::optional<Bytes>& file) {
        if (!MountFullDisk(file)) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        // With no file the game still tries to write one: its temporary file
        // appears and goes again.
        RunUntilItLoads();
        if (file) {
            EXPECT_EQ(ReadBytes(work / "brb.dat"), *file);
            EXPECT_EQ(Listing(), (Names{"brb.dat", "fill"}));
        } else {
            EXPECT_EQ(Listing(), (Names{"fill"})) << "a failed first save leaves nothing behind";
        }
    }

    void RunInAReadOnlyDirectory(const std::optional<Bytes>& file) {
        if (!MountReadOnly(file)) GTEST_SKIP() << "no read-only bind mount on this system";
        // A missing file in a read-only directory leaves no trace of the
        // game's attempt; the other cases show that it gets that far.
        if (file)
            RunUntilItLoads();
        else
            ExpectUpAndEndedByTerm(RunGame());
        if (file) {
            EXPECT_EQ(ReadBytes(work / "brb.dat"), *file);
            EXPECT_EQ(Listing(), (Names{"brb.dat"}));
        } else {
            EXPECT_TRUE(Listing().empty());
        }
    }

    fs::path game;
    fs::path root;
    fs::path work;
    std::vector<fs::path> mounts;
};

// The yardstick for the others: on a good disk the first paint comes and
// writes the first file.
TEST_F(GameDiskTest, OnAGoodDiskItStartsAndWritesTheFirstFile) {
    const fs::path written = work / "brb.dat";
    ExpectUpAndEndedByTerm(RunGame([&] { return ReadBytes(written).size() == 162; }));
    const Bytes file = ReadBytes(written);
    ASSERT_EQ(file.size(), 162u) << "no first paint within ten seconds";
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(file.data(), file.size());
    ASSERT_EQ(decoded.verdict, ProgressCodec::Verdict::Sound);
    EXPECT_EQ(decoded.values.record.clearedLevels, 0);
    EXPECT_EQ(Listing(), (Names{"brb.dat"}));
}

TEST_F(GameDiskTest, OnAFullDiskASoundFileStaysAsItWas) {
    RunOnAFullDisk(SoundFile());
}

TEST_F(GameDiskTest, OnAFullDiskADamagedFileStaysAsItWas) {
    RunOnAFullDisk(DamagedFile());
}

// An empty file is one that the game writes anew: here it cannot.
TEST_F(GameDiskTest, OnAFullDiskAnEmptyFileStaysEmpty) {
    RunOnAFullDisk(Bytes{});
}

TEST_F(GameDiskTest, OnAFullDiskWithNoFileItStillStarts) {
    RunOnAFullDisk(std::nullopt);
}

TEST_F(GameDiskTest, InAReadOnlyDirectoryASoundFileStaysAsItWas) {
    RunInAReadOnlyDirectory(SoundFile());
}

TEST_F(GameDiskTest, InAReadOnlyDirectoryADamagedFileStaysAsItWas) {
    RunInAReadOnlyDirectory(DamagedFile());
}

TEST_F(GameDiskTest, InAReadOnlyDirectoryAnEmptyFileStaysEmpty) {
    RunInAReadOnlyDirectory(Bytes{});
}

TEST_F(GameDiskTest, InAReadOnlyDirectoryWithNoFileItStillStarts) {
    RunInAReadOnlyDirectory(std::nullopt);
}

}  // namespace
}  // namespace kopa
