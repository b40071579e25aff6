// The progress file among what a player's folder may hold: special files and
// links at its name, huge and sparse files, permissions, file size limits,
// and other running copies of the game saving to the same file.

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "progress/progress_codec.h"
#include "progress/progress_error.h"
#include "progress/progress_file.h"
#include "support/file_bytes.h"
#include "support/process_state.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Listing;
using test::MakeValues;
using test::Names;
using test::ReadBytes;
using test::SoundFile;
using test::WriteBytes;
using LoadResult = ProgressFile::LoadResult;

constexpr uid_t Nobody = 65534;

bool SameValues(const ProgressCodec::Values& a, const ProgressCodec::Values& b) {
    return a.record.clearedLevels == b.record.clearedLevels &&
           std::equal(a.best, a.best + 5, b.best);
}

std::string Show(const ProgressCodec::Values& values) {
    std::string text = "cleared " + std::to_string(values.record.clearedLevels) + ", best";
    for (int score : values.best) text += " " + std::to_string(score);
    return text;
}

// What the file at `path` holds, if it is sound.
bool Holds(const fs::path& path, ProgressCodec::Values& values) {
    Bytes bytes(255);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes.data(), bytes.size());
    values = decoded.values;
    return decoded.verdict == ProgressCodec::Verdict::Sound;
}

struct stat Stat(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

class SurroundingsTest : public testing::Test {
  protected:
    void SetUp() override {
        // Open to every user: some cases run as another one.
        fs::permissions(dir.path, fs::perms::all);
        path = dir / "brb.dat";
    }

    ProgressFile::SaveResult Save(const ProgressCodec::Values& values) {
        return ProgressFile::Save(values, random, path.string());
    }
    LoadResult Load(ProgressCodec::Values& values) {
        return ProgressFile::Load(values, random, path.string());
    }

    test::TempDir dir{"kopa-surroundings"};
    fs::path path;
    test::ScriptedRandom random;
};

// --- Special files ------------------------------------------------------

enum class Special { Fifo, Socket, DevNull, DevZero, Directory };

// Puts a file of that kind at `path`.
void MakeSpecial(Special kind, const fs::path& path) {
    switch (kind) {
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
            break;
        case Special::Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
            ::close(fd);
            break;
        }
        case Special::DevNull:
            fs::create_symlink("/dev/null", path);
            break;
        case Special::DevZero:
            fs::create_symlink("/dev/zero", path);
            break;
        case Special::Directory:
            fs::create_directory(path);
            break;
    }
}

class SpecialFileTest : public SurroundingsTest, public testing::WithParamInterface<Special> {};

TEST_P(SpecialFileTest, IsNeitherReadNorWrittenAndNothingWaits) {
    ASSERT_NO_FATAL_FAILURE(MakeSpecial(GetParam(), path));
    const struct stat before = Stat(path);
    ProgressCodec::Values values = MakeValues(3, {7, 8});
    EXPECT_EQ(Load(values), LoadResult::Ignored);
    EXPECT_TRUE(SameValues(values, MakeValues(3, {7, 8}))) << "values in memory were changed";

    const ProgressFile::SaveResult saved = Save(values);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.path, path.string());
    if (GetParam() == Special::Directory)
        EXPECT_EQ(saved.error, std::errc::is_a_directory) << saved.error.message();
    else
        EXPECT_EQ(saved.error, ProgressError::NotARegularFile) << saved.error.message();

    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

std::string SpecialName(const testing::TestParamInfo<Special>& info) {
    static const char* const names[] = {"Fifo", "Socket", "DevNull", "DevZero", "Directory"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest,
                         testing::Values(Special::Fifo, Special::Socket, Special::DevNull,
                                         Special::DevZero, Special::Directory),
                         SpecialName);

// --- Links --------------------------------------------------------------

TEST_F(SurroundingsTest, ASaveGoesThroughLinksToTheirFinalTarget) {
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "links");
    const fs::path target = dir / "real" / "brb.dat";
    const Bytes old = SoundFile(MakeValues(1, {5}), 30);
    WriteBytes(target, old);
    // brb.dat -> links/middle -> ../real/brb.dat: relative, two steps.
    fs::create_symlink("../real/brb.dat", dir / "links" / "middle");
    fs::create_symlink("links/middle", path);

    ProgressCodec::Values values;
    EXPECT_EQ(Load(values), LoadResult::Applied);
    EXPECT_TRUE(SameValues(values, MakeValues(1, {5})));
    ASSERT_TRUE(Save(MakeValues(4, {60, 61})).ok());

    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), "links/middle");
    EXPECT_EQ(fs::read_symlink(dir / "links" / "middle"), "../real/brb.dat");
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(target, held));
    EXPECT_TRUE(SameValues(held, MakeValues(4, {60, 61}))) << Show(held);
    const Bytes now = ReadBytes(target);
    ASSERT_EQ(now.size(), old.size());
    EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162)) << "tail lost";
    EXPECT_EQ(Listing(dir / "real"), (Names{"brb.dat"}));
    EXPECT_EQ(Listing(dir / "links"), (Names{"middle"}));
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat", "links", "real"}));
}

TEST_F(SurroundingsTest, ADanglingLinkIsCreatedThrough) {
    fs::create_directory(dir / "real");
    fs::create_symlink(dir / "real" / "progress", path);  // absolute, to nothing yet
    ProgressCodec::Values values = MakeValues(2, {9});
    EXPECT_EQ(Load(values), LoadResult::WroteDefaults);
    EXPECT_TRUE(fs::is_symlink(path));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(dir / "real" / "progress", held));
    EXPECT_TRUE(SameValues(held, MakeValues(2, {9})));
    EXPECT_EQ(Listing(dir / "real"), (Names{"progress"}));
}

TEST_F(SurroundingsTest, ALinkLoopIsUnreadableAndCannotBeSaved) {
    fs::create_symlink("other", path);
    fs::create_symlink("brb.dat", dir / "other");
    ProgressCodec::Values values;
    EXPECT_EQ(Load(values), LoadResult::Ignored);
    const ProgressFile::SaveResult saved = Save(values);
    EXPECT_EQ(saved.error, std::errc::too_many_symbolic_link_levels) << saved.error.message();
    EXPECT_EQ(fs::read_symlink(path), "other");
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat", "other"}));
}

// --- Large and sparse files ---------------------------------------------

TEST_F(SurroundingsTest, AHoleAfterTheRecordStaysAHole) {
    const Bytes record = SoundFile(MakeValues(1, {}), 0);
    WriteBytes(path, record);
    constexpr off_t Size = off_t{1} << 32;  // 4 GiB, nearly all of it hole
    const Bytes end = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "middle", 6, Size / 2), 6);
        ASSERT_EQ(::pwrite(fd, end.data(), end.size(), Size - 8), 8);
        ::close(fd);
    }
    const struct stat before = Stat(path);
    if (before.st_blocks * 512 > 1 << 20) GTEST_SKIP() << "this file system keeps no holes";

    ASSERT_TRUE(Save(MakeValues(5, {1, 2, 3})).ok());
    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_size, Size);
    EXPECT_LE(after.st_blocks, before.st_blocks + 16) << "holes were filled in";
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(5, {1, 2, 3})));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char middle[6] = {};
    unsigned char last[8] = {};
    char gap[4096];
    EXPECT_EQ(::pread(fd, middle, 6, Size / 2), 6);
    EXPECT_EQ(::pread(fd, last, 8, Size - 8), 8);
    EXPECT_EQ(::pread(fd, gap, sizeof gap, 1 << 20), static_cast<ssize_t>(sizeof gap));
    ::close(fd);
    EXPECT_EQ(std::string(middle, 6), "middle");
    EXPECT_TRUE(std::equal(end.begin(), end.end(), last));
    EXPECT_TRUE(std::all_of(gap, gap + sizeof gap, [](char c) { return c == 0; }));
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

TEST_F(SurroundingsTest, AFileWithMuchDataAfterTheRecordIsWrittenInPlace) {
    const Bytes old = SoundFile(MakeValues(2, {4}), 3 << 20);
    WriteBytes(path, old);
    const struct stat before = Stat(path);
    ASSERT_TRUE(Save(MakeValues(3, {40})).ok());
    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_ino, before.st_ino) << "copied instead of written in place";
    const Bytes now = ReadBytes(path);
    ASSERT_EQ(now.size(), old.size());
    EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(3, {40})));
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

TEST_F(SurroundingsTest, AFileLargerThanTheFileSizeLimitIsWrittenInPlace) {
    const Bytes old = SoundFile(MakeValues(2, {4}), 4000);
    WriteBytes(path, old);
    const struct stat before = Stat(path);
    ProgressFile::SaveResult saved;
    {
        const test::ScopedFileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        saved = Save(MakeValues(3, {40}));
    }
    ASSERT_TRUE(saved.ok()) << saved.error.message();
    EXPECT_EQ(Stat(path).st_ino, before.st_ino);
    const Bytes now = ReadBytes(path);
    ASSERT_EQ(now.size(), old.size());
    EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162));
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

TEST_F(SurroundingsTest, ALeftoverThatFillsTheDiskIsRemovedBeforeTheSaveWrites) {
    const fs::path small = dir / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    path = small / "brb.dat";
    const Bytes old = SoundFile(MakeValues(1, {2}), 10);
    WriteBytes(path, old);
    {
        const int fill =
            ::open((small / ".brb.dat.kopa-save.Killed").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fill, 0);
        const std::vector<char> block(4096, 'x');
        while (::write(fill, block.data(), block.size()) > 0) {
        }
        ::close(fill);
    }
    ASSERT_TRUE(Save(MakeValues(4, {5})).ok());
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(4, {5})));
    EXPECT_EQ(Listing(small), (Names{"brb.dat"}));
}

// --- Permissions, as a user without root's powers -----------------------

// Runs `work` in a child process as user and group 65534 and hands back what
// it returned; -1000 when the child could not become that user.
int AsAnotherUser(const std::function<int()>& work) {
    int result[2];
    if (::pipe2(result, O_CLOEXEC) != 0) return -1001;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(result[0]);
        int value = -1000;
        if (::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0)
            value = work();
        ssize_t written = ::write(result[1], &value, sizeof value);
        ::_exit(written == sizeof value ? 0 : 1);
    }
    ::close(result[1]);
    int value = -1002;
    if (::read(result[0], &value, sizeof value) != sizeof value) value = -1003;
    ::close(result[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return value;
}

// 0 for a save that worked, its errno otherwise.
int SaveCode(const ProgressFile::SaveResult& result) {
    if (result.ok()) return 0;
    return result.error.category() == std::generic_category() ? result.error.value() : -1;
}

struct PermissionCase {
    const char* name;
    fs::perms file;    // the file's mode
    fs::perms folder;  // its folder's mode
    int error;         // the save's errno, or 0
    bool inPlace;      // written over the old file rather than replacing it
};

using P = fs::perms;

class PermissionTest : public SurroundingsTest,
                       public testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionTest, TheSaveDoesWhatWritingTheFileWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root and saves as another user";
    const PermissionCase& c = GetParam();
    const fs::path folder = dir / "player";
    fs::create_directory(folder);
    path = folder / "brb.dat";
    const Bytes old = SoundFile(MakeValues(1, {11, 12}), 25);
    WriteBytes(path, old);
    WriteBytes(folder / "brb.dat.backup", {9, 9, 9});
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    fs::permissions(path, c.file);
    fs::permissions(folder, c.folder);
    const struct stat before = Stat(path);

    const std::string named = path.string();
    const int code = AsAnotherUser([&] {
        test::ScriptedRandom filler;
        return SaveCode(ProgressFile::Save(MakeValues(3, {50}), filler, named));
    });
    ASSERT_NE(code, -1000) << "could not become user " << Nobody;
    EXPECT_EQ(code, c.error) << std::strerror(code > 0 ? code : 0);

    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, Nobody);
    const Bytes now = ReadBytes(path);
    ASSERT_EQ(now.size(), old.size()) << "the file was cut short or grew";
    EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    if (c.error != 0) {
        EXPECT_EQ(now, old) << "a save that failed changed the file";
    } else {
        // What the file held is kept where the save could read it.
        const bool readable = (c.file & P::owner_read) != P::none;
        EXPECT_TRUE(SameValues(held, readable ? MakeValues(3, {50, 12}) : MakeValues(3, {50})))
            << Show(held);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    }
    EXPECT_EQ(ReadBytes(folder / "brb.dat.backup"), (Bytes{9, 9, 9}));
    EXPECT_EQ(Listing(folder), (Names{"brb.dat", "brb.dat.backup"}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PermissionTest,
    testing::Values(PermissionCase{"ReadableAndWritable", P::owner_read | P::owner_write,
                                   P::owner_all | P::group_read | P::group_exec, 0, false},
                    PermissionCase{"ReadOnlyFile", P::owner_read | P::group_read | P::others_read,
                                   P::owner_all, EACCES, false},
                    PermissionCase{"WritableFileInAReadOnlyFolder", P::owner_read | P::owner_write,
                                   P::owner_read | P::owner_exec, 0, true},
                    PermissionCase{"WriteOnlyFile", P::owner_write, P::owner_all, 0, true},
                    PermissionCase{"NeitherReadableNorWritable", P::none, P::owner_all, EACCES,
                                   false}),
    [](const testing::TestParamInfo<PermissionCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST_F(SurroundingsTest, NoFileInAFolderThePlayerCannotWriteFailsAndMakesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root and saves as another user";
    const fs::path folder = dir / "player";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
    fs::permissions(folder, P::owner_read | P::owner_exec);
    const std::string named = (folder / "brb.dat").string();
    const int code = AsAnotherUser([&] {
        test::ScriptedRandom filler;
        ProgressCodec::Values values;
        const LoadResult loaded = ProgressFile::Load(values, filler, named);
        if (loaded != LoadResult::SaveFailed) return -static_cast<int>(loaded) - 1;
        return SaveCode(ProgressFile::Save(values, filler, named));
    });
    EXPECT_EQ(code, EACCES);
    EXPECT_TRUE(Listing(folder).empty());
}

// --- Two running copies -------------------------------------------------

TEST_F(SurroundingsTest, ASaveNeverLowersWhatTheFileHolds) {
    // Copy A has cleared three levels; copy B, started before A saved, one.
    ASSERT_TRUE(Save(MakeValues(3, {20, 30, 40})).ok());
    ASSERT_TRUE(Save(MakeValues(1, {25, -1, 10, 5})).ok());
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(3, {25, 30, 40, 5}))) << Show(held);
    EXPECT_TRUE(SameValues(
        ProgressFile::Merge(MakeValues(1, {25, -1, 10, 5}), MakeValues(3, {20, 30, 40})), held));
}

TEST_F(SurroundingsTest, TwoCopiesSavingAtOnceKeepEverySave) {
    constexpr int Copies = 2;
    constexpr int Saves = 150;
    ASSERT_TRUE(Save(ProgressCodec::Values{}).ok());
    int start[2];
    ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
    std::vector<pid_t> children;
    for (int copy = 0; copy < Copies; ++copy) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go;
            if (::read(start[0], &go, 1) != 0) ::_exit(100);
            // Each copy raises its own level's best score, one save at a time,
            // and the levels cleared as the copies' numbers say.
            test::ScriptedRandom filler;
            for (int i = 0; i < Saves; ++i) {
                ProgressCodec::Values values;
                values.record.clearedLevels = copy + 1;
                values.best[copy] = i * 99 / (Saves - 1);
                const ProgressFile::SaveResult saved =
                    ProgressFile::Save(values, filler, path.string());
                if (!saved.ok()) ::_exit(1 + (saved.error.value() & 63));
            }
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);  // all copies go at once
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a save failed: " << std::strerror(WEXITSTATUS(status) - 1);
    }
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(Copies, {99, 99}))) << Show(held);
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

TEST_F(SurroundingsTest, ACopyThatHoldsTheLockForLongFailsTheSaveInsteadOfStallingIt) {
    const Bytes old = SoundFile(MakeValues(2, {3}), 0);
    WriteBytes(path, old);
    const int folder = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // Another open of the folder: its lock stands against this process's own.
    ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
    const ProgressFile::SaveResult saved = Save(MakeValues(5, {}));
    ::close(folder);
    EXPECT_EQ(saved.error, std::errc::resource_unavailable_try_again) << saved.error.message();
    EXPECT_EQ(ReadBytes(path), old);
    ASSERT_TRUE(Save(MakeValues(5, {})).ok()) << "the lock outlived its holder";
}

}  // namespace
}  // namespace kopa
