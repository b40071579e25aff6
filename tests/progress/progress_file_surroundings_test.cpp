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
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "progress/progress_codec.h"
#include "progress/progress_error.h"
#include "progress/progress_file.h"
#include "progress/progress_saver.h"
#include "progress/save_checks.h"
#include "support/file_bytes.h"
#include "support/lock_holder.h"
#include "support/process_state.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using test::BackupOf;
using test::Bytes;
using test::Listing;
using test::MakeValues;
using test::Names;
using test::ReadBytes;
using test::SoundFile;
using test::WriteBytes;
using LoadResult = ProgressFile::LoadResult;

using test::AsAnotherUser;
using test::BecomeUser;
using test::Holds;
using test::Nobody;
using test::SameValues;
using test::SaveCode;
using test::Show;

// The lstat call describes a link itself and not its target, so comparing two results shows
// whether a link at the name was replaced. A failed call is recorded as a test failure, but the
// function still returns a struct, in that case with every field zero.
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

    // Save and Load read `path` at the moment of the call, so a test that points `path` at another
    // folder first redirects both of them. Cases that save from another process build their own
    // ScriptedRandom instead of sharing this one.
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
    // A failed ASSERT only returns from this helper, not from the test that called it. Callers
    // therefore need ASSERT_NO_FATAL_FAILURE around the call, or they would go on with no file at
    // the path.
    switch (kind) {
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
            break;
        case Special::Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The strict comparison leaves room for the terminating null that strcpy writes, since
            // strcpy checks no length itself. A very long temporary folder name fails here instead
            // of overrunning sun_path.
            ASSERT_LT(path.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            // Binding is what creates the socket's name in the folder. The name outlives the
            // descriptor, so closing it below leaves a socket file that nobody listens on.
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
            ::close(fd);
            break;
        }
        case Special::DevNull:
            fs::create_symlink("/dev/null", path);
            break;
        // Reading /dev/zero never reaches an end, so code that tried to read this file whole would
        // hang, while /dev/null reads as an empty file. Both are reached through a link, so the
        // kind has to be judged from the link's target.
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
    // For the two device kinds this records the link and not the device. Equal mode and inode
    // afterwards mean the link itself is still there.
    const struct stat before = Stat(path);
    // The values are not the defaults, so a Load that reset them while reporting Ignored would be
    // noticed.
    ProgressCodec::Values values = MakeValues(3, {7, 8});
    EXPECT_EQ(Load(values), LoadResult::Ignored);
    EXPECT_TRUE(SameValues(values, MakeValues(3, {7, 8}))) << "values in memory were changed";

    const ProgressFile::SaveResult saved = Save(values);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.path, path.string());
    // A directory is reported with the system's own error, while the other four kinds share one
    // error of the game's. The two come from different error categories, so each is compared with
    // its own kind of code.
    if (GetParam() == Special::Directory)
        EXPECT_EQ(saved.error, std::errc::is_a_directory) << saved.error.message();
    else
        EXPECT_EQ(saved.error, ProgressError::NotARegularFile) << saved.error.message();

    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

// The enumerator's number is the index into the table, so the names must stay in the order of
// Special. A new kind needs an entry here as well, or the index runs past the end.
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
    // A relative target is resolved from the folder that holds the link: links/middle starts from
    // the test folder, but ../real/brb.dat starts from links. Resolving the second one from the
    // test folder would lead outside it.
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
    // The record takes the first 162 bytes, and what SoundFile added after it follows. The save
    // may change the record only, so the size and every byte from 162 on must be as before.
    const Bytes now = ReadBytes(target);
    ASSERT_EQ(now.size(), old.size());
    EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162)) << "tail lost";
    // Listing all three folders shows that no helper file of the save was left beside the target
    // or beside either link.
    EXPECT_EQ(Listing(dir / "real"), (Names{"brb.dat"}));
    EXPECT_EQ(Listing(dir / "links"), (Names{"middle"}));
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat", "links", "real"}));
}

TEST_F(SurroundingsTest, ADanglingLinkIsCreatedThrough) {
    fs::create_directory(dir / "real");
    fs::create_symlink(dir / "real" / "progress", path);  // absolute, to nothing yet
    ProgressCodec::Values values = MakeValues(2, {9});
    // With no file behind the link, Load writes the values it was given, not a blank record: the
    // target ends up with two cleared levels and the score 9 that were in memory.
    EXPECT_EQ(Load(values), LoadResult::WroteDefaults);
    EXPECT_TRUE(fs::is_symlink(path));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(dir / "real" / "progress", held));
    EXPECT_TRUE(SameValues(held, MakeValues(2, {9})));
    EXPECT_EQ(Listing(dir / "real"), (Names{"progress"}));
}

TEST_F(SurroundingsTest, ALinkLoopIsUnreadableAndCannotBeSaved) {
    // The two links name each other, so resolving either never ends and the system gives up with
    // ELOOP. Load must answer Ignored here and not treat the loop as a file that does not exist
    // yet.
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
    // The cast comes before the shift because shifting a 32-bit int by 32 is undefined.
    constexpr off_t Size = off_t{1} << 32;  // 4 GiB, nearly all of it hole
    const Bytes end = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // These two writes set the length of the file without filling it: six bytes at 2 GiB, and
        // eight that end exactly at 4 GiB. Everything between the record and them is left
        // unallocated where the file system supports holes.
        ASSERT_EQ(::pwrite(fd, "middle", 6, Size / 2), 6);
        ASSERT_EQ(::pwrite(fd, end.data(), end.size(), Size - 8), 8);
        ::close(fd);
    }
    const struct stat before = Stat(path);
    // st_blocks counts units of 512 bytes, and the shift binds tighter than the comparison, so the
    // limit is 1 MiB of allocated space. A file using more than that for a few dozen written bytes
    // has no holes to preserve.
    if (before.st_blocks * 512 > 1 << 20) GTEST_SKIP() << "this file system keeps no holes";

    ASSERT_TRUE(Save(MakeValues(5, {1, 2, 3})).ok());
    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_size, Size);
    // Sixteen blocks are 8 KiB, which leaves a little room for the file system's bookkeeping.
    // Copying the file with its zeros written out would add gigabytes.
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
    // An offset of 1 MiB lies inside the hole between the record and the middle marker, so a full
    // read of zeros is expected there.
    EXPECT_EQ(::pread(fd, gap, sizeof gap, 1 << 20), static_cast<ssize_t>(sizeof gap));
    ::close(fd);
    EXPECT_EQ(std::string(middle, 6), "middle");
    EXPECT_TRUE(std::equal(end.begin(), end.end(), last));
    EXPECT_TRUE(std::all_of(gap, gap + sizeof gap, [](char c) { return c == 0; }));
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

TEST_F(SurroundingsTest, AFileWithMuchDataAfterTheRecordIsWrittenInPlace) {
    // The second argument puts 3 MiB after the record.
    const Bytes old = SoundFile(MakeValues(2, {4}), 3 << 20);
    WriteBytes(path, old);
    const struct stat before = Stat(path);
    ASSERT_TRUE(Save(MakeValues(3, {40})).ok());
    const struct stat after = Stat(path);
    // A save that wrote a new file and renamed it over the old one would give the name another
    // inode. Equal numbers show that the same file was written.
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
        // The limit lies between the two ways to save: the file is over 4000 bytes long, so
        // writing a whole copy would pass it, while the 162 bytes at the start stay below it. The
        // inner block ends the limit before the checks, and also when the ASSERT returns early.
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
    // A destructor does the unmounting so that an ASSERT that returns early also detaches the
    // mount. It runs before the fixture's members are destroyed, and MNT_DETACH works even while
    // something still has the file system open.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    // From here on Save works inside the small mount, whose 64 KiB are the only space it has.
    path = small / "brb.dat";
    const Bytes old = SoundFile(MakeValues(1, {2}), 10);
    // The progress file has to be written before the filler, because afterwards there is no room
    // left for it.
    WriteBytes(path, old);
    {
        const int fill =
            ::open((small / ".brb.dat.kopa-save.Killed").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fill, 0);
        const std::vector<char> block(4096, 'x');
        // The loop runs until a write no longer stores anything, which is how the full disk shows
        // itself. The size of the mount keeps it short.
        while (::write(fill, block.data(), block.size()) > 0) {
        }
        ::close(fill);
    }
    ASSERT_TRUE(Save(MakeValues(4, {5})).ok());
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(4, {5})));
    // The leftover must be gone as well, not just worked around: only the progress file may
    // remain.
    EXPECT_EQ(Listing(small), (Names{"brb.dat"}));
}

// --- The backup of a record being written -------------------------------

// A torn brb.dat beside a backup, as a save cut short leaves them: the
// backup holds a tag, the record the save wrote over, the record it was
// writing and the file's bytes before (here the old record again); the file
// holds the old record up to byte 100 and the new one from there. Loading
// takes the backup only for a file torn between those records, whatever its
// inode (a copy of the file stands in for a remount that numbers files
// anew), and only a regular file of the player's with one name.
enum class Backup {
    ForThisFile,
    ForACopyOfTheFile,
    ForAnotherRecord,
    ForAnEmptiedFile,
    ForADamagedFile,
    ALinkToOne,
    AnotherUsers,
    WithASecondName,
};

struct BackupCase {
    const char* name;
    Backup backup;
    // True where Load and the next Save are expected to use the old record in the backup, false
    // where they must act as if the backup held nothing.
    bool taken;
};

class BackupTest : public SurroundingsTest, public testing::WithParamInterface<BackupCase> {};

TEST_P(BackupTest, IsTakenOnlyForItsOwnTornFile) {
    const BackupCase& c = GetParam();
    if (c.backup == Backup::AnotherUsers && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const Bytes old = SoundFile(MakeValues(4, {12, 34}));
    const Bytes written = SoundFile(MakeValues(1, {}), 20);
    Bytes torn = written;
    std::copy(old.begin(), old.begin() + 100, torn.begin());
    // If the mixture happened to decode as a sound record, Load would have no need of the backup
    // and the cases below would prove nothing.
    ASSERT_NE(ProgressCodec::Decode(torn.data(), torn.size()).verdict,
              ProgressCodec::Verdict::Sound);
    // Byte 130 lies in the part taken from the new record. With all its bits flipped it no longer
    // agrees with what the backup says was being written, so the file is not simply torn between
    // the two records.
    if (c.backup == Backup::ForADamagedFile) torn[130] = static_cast<unsigned char>(~written[130]);
    if (c.backup == Backup::ForAnEmptiedFile) torn.clear();
    WriteBytes(path, torn);
    // The copy is made while the original still exists, so the two cannot share an inode number.
    // Renaming it over the original then gives the same bytes under a new number.
    if (c.backup == Backup::ForACopyOfTheFile) {
        const auto inode = Stat(path).st_ino;
        fs::copy_file(path, dir / "copy");
        fs::rename(dir / "copy", path);
        ASSERT_NE(Stat(path).st_ino, inode);
    }
    // For ForAnotherRecord the backup names a different record as the one being written, so the
    // file's bytes from 100 on do not fit it, although the old record in it is the right one.
    const Bytes backup = BackupOf(
        old, c.backup == Backup::ForAnotherRecord ? SoundFile(MakeValues(2, {7})) : written);
    const fs::path name = dir / ".brb.dat.kopa-backup";
    // The bytes are stored at `at`, while `name` is where the backup is looked for. They differ
    // only in the link case, where `name` becomes a link to the stored file.
    const fs::path at = c.backup == Backup::ALinkToOne ? dir / "elsewhere" : name;
    WriteBytes(at, backup);
    if (c.backup == Backup::ALinkToOne) fs::create_symlink("elsewhere", name);
    if (c.backup == Backup::AnotherUsers) {
        ASSERT_EQ(::chown(name.c_str(), Nobody, Nobody), 0);
    }
    if (c.backup == Backup::WithASecondName) fs::create_hard_link(name, dir / "second");

    // These values differ from the old record, the written one and the other one, so the
    // comparison after loading tells whether anything was applied.
    ProgressCodec::Values values = MakeValues(2, {});
    // An emptied file counts as one without a record, so Load fills it with the values in memory.
    // A file that holds damaged bytes is left alone and reported as Ignored.
    const LoadResult ignored =
        c.backup == Backup::ForAnEmptiedFile ? LoadResult::WroteDefaults : LoadResult::Ignored;
    EXPECT_EQ(Load(values), c.taken ? LoadResult::Applied : ignored);
    EXPECT_TRUE(SameValues(values, c.taken ? MakeValues(4, {12, 34}) : MakeValues(2, {})))
        << Show(values);
    // The emptied file is exempt because Load is expected to write it.
    if (c.backup != Backup::ForAnEmptiedFile) {
        EXPECT_EQ(ReadBytes(path), torn) << "loading wrote the file";
    }

    // The next save merges what the backup kept, and only then removes it.
    ASSERT_TRUE(Save(MakeValues(3, {50})).ok());
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    // When the backup was taken, the save merges (4, {12, 34}) with (3, {50}): the larger count 4,
    // the better score 50, and 34, which the save did not mention. Otherwise nothing older
    // survives and the file holds (3, {50}).
    EXPECT_TRUE(SameValues(held, c.taken ? MakeValues(4, {50, 34}) : MakeValues(3, {50})))
        << Show(held);
    // A backup of the player's goes with the save that wrote the file whole.
    const bool stays = c.backup == Backup::ALinkToOne || c.backup == Backup::AnotherUsers;
    // symlink_status looks at the name itself, where a plain exists would follow the link. A
    // backup that was refused for its contents or its second name is still removed, but a link or
    // another user's file must stay with its bytes unchanged.
    EXPECT_EQ(fs::exists(fs::symlink_status(name)), stays);
    EXPECT_EQ(ReadBytes(at), stays ? backup : Bytes{});
}

std::string BackupName(const testing::TestParamInfo<BackupCase>& backup) {
    return backup.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BackupTest,
    testing::Values(BackupCase{"ForThisFile", Backup::ForThisFile, true},
                    BackupCase{"ForACopyOfTheFile", Backup::ForACopyOfTheFile, true},
                    BackupCase{"ForAnotherRecord", Backup::ForAnotherRecord, false},
                    BackupCase{"ForAnEmptiedFile", Backup::ForAnEmptiedFile, false},
                    BackupCase{"ForADamagedFile", Backup::ForADamagedFile, false},
                    BackupCase{"ALinkToOne", Backup::ALinkToOne, false},
                    BackupCase{"AnotherUsers", Backup::AnotherUsers, false},
                    BackupCase{"WithASecondName", Backup::WithASecondName, false}),
    BackupName);

// --- Permissions, as a user without root's powers -----------------------

struct PermissionCase {
    const char* name;
    fs::perms file;    // the file's mode
    fs::perms folder;  // its folder's mode
    int error;         // the save's errno, or 0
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
    // This neighbour's name resembles the save's own files but is not one of them. It must survive
    // with its three bytes, whether the save succeeds or not.
    WriteBytes(folder / "brb.dat.backup", {9, 9, 9});
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    // The modes are set last, after the files and their owner are in place, so that the folder's
    // final mode applies to the save alone.
    fs::permissions(path, c.file);
    fs::permissions(folder, c.folder);
    const struct stat before = Stat(path);

    const std::string named = path.string();
    // The outcome comes back as a plain number: 0 for a save that succeeded, the errno of one that
    // failed, or -1000 when the change of user did not work. The last must be told apart, since it
    // says nothing about the save.
    const int code = AsAnotherUser([&] {
        test::ScriptedRandom filler;
        return SaveCode(ProgressFile::Save(MakeValues(3, {50}), filler, named));
    });
    ASSERT_NE(code, -1000) << "could not become user " << Nobody;
    EXPECT_EQ(code, c.error) << std::strerror(code > 0 ? code : 0);

    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, Nobody);
    // This read relies on root's powers: in the modes without owner_read even the file's owner
    // could not open it.
    const Bytes now = ReadBytes(path);
    ASSERT_EQ(now.size(), old.size()) << "the file was cut short or grew";
    EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    if (c.error != 0) {
        EXPECT_EQ(now, old) << "a save that failed changed the file";
    } else {
        // What the file held is kept: a file the save may not read is
        // refused, never written with the values in memory alone.
        EXPECT_TRUE(SameValues(held, MakeValues(3, {50, 12}))) << Show(held);
    }
    // The inode must be the same in the successful cases too. Putting a new file in place of the
    // old one would change it, and could not work at all in the folder without write permission.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadBytes(folder / "brb.dat.backup"), (Bytes{9, 9, 9}));
    EXPECT_EQ(Listing(folder), (Names{"brb.dat", "brb.dat.backup"}));
}

// The folder modes decide which helpers a save can use: without owner_write no file can be created
// beside the record, and without owner_read the folder cannot be searched for leftovers. Neither
// may stop the save while the file itself can be read and written.
INSTANTIATE_TEST_SUITE_P(
    Modes, PermissionTest,
    testing::Values(PermissionCase{"ReadableAndWritable", P::owner_read | P::owner_write,
                                   P::owner_all | P::group_read | P::group_exec, 0},
                    PermissionCase{"ReadOnlyFile", P::owner_read | P::group_read | P::others_read,
                                   P::owner_all, EACCES},
                    PermissionCase{"WritableFileInAReadOnlyFolder", P::owner_read | P::owner_write,
                                   P::owner_read | P::owner_exec, 0},
                    PermissionCase{"WritableFileInAFolderThatCannotBeListed",
                                   P::owner_read | P::owner_write, P::owner_write | P::owner_exec,
                                   0},
                    PermissionCase{"WriteOnlyFile", P::owner_write, P::owner_all, EACCES},
                    PermissionCase{"NeitherReadableNorWritable", P::none, P::owner_all, EACCES}),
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
        // An unexpected load result becomes a negative number, so that result 0 gives -1 and
        // result 2 gives -3. It can then be mistaken neither for success nor for an errno.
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
    // Each entry keeps the better of the two saves: 25 beats 20, 30 beats -1, 40 beats 10, and the
    // 5 is new because the first save listed three scores only. The count of cleared levels stays
    // at 3.
    ASSERT_TRUE(Save(MakeValues(1, {25, -1, 10, 5})).ok());
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(3, {25, 30, 40, 5}))) << Show(held);
    // Calling Merge directly with the same two inputs ties the contents of the file to that
    // function, so a separate rule used only when saving would show up here.
    EXPECT_TRUE(SameValues(
        ProgressFile::Merge(MakeValues(1, {25, -1, 10, 5}), MakeValues(3, {20, 30, 40})), held));
}

// Copies of the game run by one player, saving at once again and again,
// each raising its own level's best score: after each of its saves a copy
// finds at least its own score in the file, and at the end the file holds
// every copy's last one.
struct CopiesCase {
    const char* name;
    int copies;
    bool asNobody;  // the copies run as another user, in a folder of theirs
    P folder;       // the folder's mode
};

class CopiesTest : public SurroundingsTest, public testing::WithParamInterface<CopiesCase> {};

TEST_P(CopiesTest, SavingAtOnceKeepEverySave) {
    const CopiesCase& c = GetParam();
    if (c.asNobody && ::geteuid() != 0) GTEST_SKIP() << "runs as root and saves as another user";
    constexpr int Saves = 100;
    const fs::path folder = dir / "player";
    fs::create_directory(folder);
    path = folder / "brb.dat";
    ASSERT_TRUE(Save(ProgressCodec::Values{}).ok());
    if (c.asNobody) {
        ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    }
    fs::permissions(folder, c.folder);
    int start[2];
    // The pipe is a starting gate on which nothing is ever written. A read returns 0 only once
    // every write end is closed, so each child closes the one it inherited and the parent closes
    // its own after the last fork. A child that kept its end open would block all of them for
    // good.
    ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
    std::vector<pid_t> children;
    for (int copy = 0; copy < c.copies; ++copy) {
        const pid_t pid = ::fork();
        // The child leaves through _exit on every path. Returning would carry on with the test
        // program in a second process and run the fixture's destructors on folders the parent
        // still uses.
        if (pid == 0) {
            ::close(start[1]);
            char go;
            if (::read(start[0], &go, 1) != 0) ::_exit(100);
            if (c.asNobody && !BecomeUser(Nobody, Nobody)) ::_exit(101);
            test::ScriptedRandom filler;
            for (int i = 0; i < Saves; ++i) {
                ProgressCodec::Values values;
                values.record.clearedLevels = copy + 1;
                // With 100 saves this is i * 99 / 99, so the scores climb from 0 to 99 one at a
                // time and the last save of each copy is 99.
                values.best[copy] = i * 99 / (Saves - 1);
                // As the game does: a save deferred while another copy
                // saves is tried again a tick later.
                ProgressSaver saver(path.string());
                ProgressFile::SaveResult saved = saver.Save(values, filler);
                while (saved.deferred()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    saved = saver.Retry(filler);
                }
                // The mask keeps the exit code between 1 and 64, below the codes from 100 up that
                // mark the test's own failures, and never 0. EACCES, which is 13, leaves as 14,
                // and the parent subtracts the 1 again.
                if (!saved.ok()) ::_exit(1 + (saved.error.value() & 63));
                ProgressCodec::Values held;
                if (!Holds(path, held)) ::_exit(103);
                // The check asks for at least the copy's own score. Another copy may have saved in
                // between, but its merge must not have put back an older value.
                if (held.best[copy] < values.best[copy]) ::_exit(102);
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
        // A child killed by a signal has no exit status, so it counts as -1 and fails the
        // comparison like any error.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(code, 0) << (code == 102  ? "another copy's save lowered this copy's score"
                               : code > 100 ? "the copy could not start"
                                            : std::strerror(code - 1));
    }
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    // The copies report 1, 2 and so on as cleared levels, so the merged count is that of the last
    // copy, which equals their number.
    ProgressCodec::Values all = MakeValues(c.copies, {});
    for (int copy = 0; copy < c.copies; ++copy) all.best[copy] = 99;
    EXPECT_TRUE(SameValues(held, all)) << Show(held);
    EXPECT_EQ(Listing(folder), (Names{"brb.dat"}));
}

std::string CopiesName(const testing::TestParamInfo<CopiesCase>& copies) {
    return copies.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CopiesTest,
    testing::Values(CopiesCase{"TwoCopiesInThePlayersFolder", 2, false, P::owner_all},
                    CopiesCase{"ThreeCopiesInAFolderThatCannotBeListed", 3, true,
                               P::owner_write | P::owner_exec | P::group_write | P::group_exec |
                                   P::others_write | P::others_exec}),
    CopiesName);

// A program appending to the file while the game saves over its start:
// every byte it appended is there afterwards, in order.
TEST_F(SurroundingsTest, WhatAnotherProgramAppendsDuringSavesStays) {
    // The file starts as the bare record of 162 bytes, so chunk n must later be found at 162 + 4 *
    // n.
    WriteBytes(path, SoundFile(MakeValues(1, {}), 0));
    std::atomic<bool> stop{false};
    std::atomic<int> appended{0};
    std::thread writer([&] {
        // O_APPEND puts each write at the end of the file as it is at that moment. The descriptor
        // stays open throughout, so if a save replaced the file under its name, later chunks would
        // go into the old one and be missing from the check.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return;
        // At least 200 chunks are tried even if the saves finish first, so the check has something
        // to look at on a slow start.
        for (int n = 0; !stop || n < 200; ++n) {
            // The number is stored high byte first, so chunk 300 begins with 1 and 44. The check
            // below makes the same casts and finds a chunk that is missing or out of order.
            const unsigned char chunk[4] = {static_cast<unsigned char>(n >> 8),
                                            static_cast<unsigned char>(n), 0xA5, 0x5A};
            if (::write(fd, chunk, sizeof chunk) != static_cast<ssize_t>(sizeof chunk)) break;
            // The count goes up only after a complete write, so it never includes a chunk that was
            // cut short.
            appended = n + 1;
        }
        ::close(fd);
    });
    for (int i = 0; i < 100; ++i) {
        const ProgressFile::SaveResult saved = Save(MakeValues(1, {i % 100}));
        if (!saved.ok()) {
            // The failure is recorded without returning. An ASSERT would leave the function while
            // the thread is still joinable, and destroying such a std::thread ends the whole
            // program.
            ADD_FAILURE() << saved.error.message();
            break;
        }
    }
    stop = true;
    writer.join();
    const Bytes now = ReadBytes(path);
    const int chunks = appended;
    // The exact size is asserted before the loop because the loop reads through a raw pointer and
    // would run past the end of a shorter file.
    ASSERT_EQ(now.size(), 162u + 4u * static_cast<std::size_t>(chunks));
    for (int n = 0; n < chunks; ++n) {
        const unsigned char* chunk = now.data() + 162 + 4 * n;
        ASSERT_TRUE(chunk[0] == static_cast<unsigned char>(n >> 8) &&
                    chunk[1] == static_cast<unsigned char>(n) && chunk[2] == 0xA5 &&
                    chunk[3] == 0x5A)
            << "appended chunk " << n << " of " << chunks << " lost";
    }
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(path, held));
    EXPECT_TRUE(SameValues(held, MakeValues(1, {99}))) << Show(held);
}

// Locks held elsewhere for as long as it takes, with and without a runtime
// folder of the player's to keep the lock file in. A lock of one of the
// player's copies (here a copy stopped while it holds the very lock the
// saves take) defers the save: nothing is written, and the deferred values
// are written, merged, once the lock is free. Another account's shared lock
// on the record can do that much only where there is no runtime folder;
// a lock on the folder never does.
enum class Holder { FolderLock, OtherUsersSharedLock, StoppedCopysLock };

struct LockCase {
    const char* name;
    Holder holder;
    bool runtimeFolder;
    bool defers;
};

// Takes a lock of that kind, in a LockHolder's child: the record's folder
// locked, another account's shared lock on the record, or the lock a copy
// of the game stopped in its save holds.
bool TakeLock(Holder holder, const fs::path& path) {
    if (holder == Holder::FolderLock) {
        const int fd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The descriptor is left open on purpose: the lock belongs to it and would be dropped by
        // closing it. LOCK_NB makes a lock that is already taken a failure instead of a wait.
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    if (holder == Holder::OtherUsersSharedLock) {
        int fd = -1;
        if (BecomeUser(Nobody, Nobody)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The zeroed start and length make the lock cover the whole file however long it grows,
        // and the F_OFD commands require l_pid to be zero. A read lock needs only a descriptor
        // open for reading, which is all the other account can get.
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
    return test::TakeCopysLock(path.c_str());
}

class LockHolderTest : public SurroundingsTest, public testing::WithParamInterface<LockCase> {
  protected:
    // The variable belongs to the whole process, so without this a later test would still see the
    // runtime folder of this one.
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    test::TempDir runtime{"kopa-runtime"};
};

TEST_P(LockHolderTest, DefersTheSaveOnlyForTheLockOfACopy) {
    const LockCase& c = GetParam();
    if (c.holder == Holder::OtherUsersSharedLock && ::geteuid() != 0)
        GTEST_SKIP() << "runs as root and holds the lock as another user";
    // The convention for XDG_RUNTIME_DIR asks for a folder that only its owner can enter.
    fs::permissions(runtime.path, fs::perms::owner_all);
    if (c.runtimeFolder)
        ::setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    const Bytes old = SoundFile(MakeValues(2, {3, 4}), 10);
    WriteBytes(path, old);
    // The read permission for others is what lets the other account open the file and place its
    // shared lock.
    fs::permissions(path, P::owner_read | P::owner_write | P::group_read | P::others_read);
    test::LockHolder holder([&] { return TakeLock(c.holder, path); });
    ProgressSaver saver(path.string());
    const ProgressFile::SaveResult first = saver.Save(MakeValues(1, {5}), random);
    // The second try comes while the lock is still held, to show that a deferred save stays
    // deferred. Where the first save went through, this result is not checked.
    const ProgressFile::SaveResult again = saver.Retry(random);
    const Bytes during = ReadBytes(path);
    // Everything that depends on the lock is collected before this point, and the lock is released
    // before the first ASSERT can return. Held is then checked first, since a save that succeeded
    // with no lock in its way would prove nothing.
    holder.Release();
    ASSERT_TRUE(holder.Held()) << "the lock could not be taken";
    if (c.defers) {
        EXPECT_TRUE(first.deferred()) << first.error.message();
        EXPECT_EQ(first.error, ProgressError::AnotherCopySaving);
        EXPECT_TRUE(again.deferred()) << again.error.message();
        EXPECT_EQ(during, old) << "a deferred save wrote";
        EXPECT_TRUE(saver.Pending());
        const ProgressFile::SaveResult freed = saver.Retry(random);
        ASSERT_TRUE(freed.ok()) << freed.error.message();
    } else {
        ASSERT_TRUE(first.ok()) << first.error.message();
    }
    EXPECT_FALSE(saver.Pending());
    ProgressCodec::Values now;
    ASSERT_TRUE(Holds(path, now));
    // Both branches must end the same: merging (1, {5}) into (2, {3, 4}) keeps the count 2, raises
    // 3 to 5 and leaves the 4. A delay must not change what is written.
    EXPECT_TRUE(SameValues(now, MakeValues(2, {5, 4}))) << Show(now);
    EXPECT_EQ(Listing(dir.path), (Names{"brb.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Holders, LockHolderTest,
                         testing::Values(LockCase{"FolderLock", Holder::FolderLock, false, false},
                                         LockCase{"OtherUsersSharedLockWithARuntimeFolder",
                                                  Holder::OtherUsersSharedLock, true, false},
                                         LockCase{"OtherUsersSharedLockWithout",
                                                  Holder::OtherUsersSharedLock, false, true},
                                         LockCase{"StoppedCopysLockWithARuntimeFolder",
                                                  Holder::StoppedCopysLock, true, true},
                                         LockCase{"StoppedCopysLockWithout",
                                                  Holder::StoppedCopysLock, false, true}),
                         [](const testing::TestParamInfo<LockCase>& lockCase) {
                             return std::string(lockCase.param.name);
                         });

}  // namespace
}  // namespace kopa
