/*
 * Runs ScreenProgress::Save and ScreenProgress::Load against real files in a temporary directory
 * and checks the result, the bytes on disk and what the two scenes hold afterwards. Values go from
 * the title and records scenes through Save into brb.dat and come back through Load, often into
 * fresh scenes, so that what shows up there must have come from the file. The cases rest on a
 * layout of 162 bytes: the first 160 decide whether a file is sound, the next two are written as
 * zero, and whatever an old file holds beyond them survives a save. Failures are provoked with
 * permissions, mounts and a file size limit; cases that need root skip themselves where the setup
 * is refused.
 */
#include "progress/progress_file.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/screen_progress.h"
#include "progress/progress_codec.h"
#include "progress/save_checks.h"
#include "records/records_scene.h"
#include "support/best_scores.h"
#include "support/file_bytes.h"
#include "support/numbers.h"
#include "support/process_state.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "title/title_scene.h"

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

// Two screens and a brb.dat in a directory of the test's own.
class ProgressFileTest : public testing::Test {
  protected:
    // Tests that need another location assign `path` again; Save, LoadFresh and the direct Load
    // calls read it at the time of the call.
    void SetUp() override { path = (dir / "brb.dat").string(); }

    // Values in memory that no load may touch.
    void FillScenes() {
        // Cleared count 2 and scores 1 to 5 differ from a new scene's 0 and -1, so a load that
        // resets the scenes is noticed as well as one that fills them. ExpectScenesAsFilled must
        // list the same numbers.
        title.SetProgress({0, 2});
        records.CopyBestFrom(ByLevel({1, 2, 3, 4, 5}));
    }
    void ExpectScenesAsFilled() {
        EXPECT_EQ(title.ClearedLevels(), 2);
        EXPECT_EQ(test::BestOf(records), ByLevel({1, 2, 3, 4, 5}));
    }

    // Shares the fixture's `random` and `path` but not its scenes, which still hold what was saved
    // and would hide a load that applied nothing.
    LoadResult LoadFresh(TitleScene& freshTitle, RecordsScene& freshRecords) {
        return ScreenProgress::Load(freshTitle, freshRecords, random, path);
    }

    // The result must also carry the path of the progress file itself, so a failure in some helper
    // file or in the folder has to be reported under the name the caller passed in.
    static void ExpectFailureNaming(const ProgressFile::SaveResult& result,
                                    const std::string& file) {
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.path, file);
    }

    // Makes `sub` a directory nothing can be written in; false if this
    // system offers no way to.
    bool MakeReadOnly(const fs::path& sub) {
        // For an ordinary user, read and execute permission is enough: files can be listed and
        // opened, but none created, renamed or removed.
        if (::geteuid() != 0) {
            fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
            return true;
        }
        // Root writes through any permission bits, but not into a read-only mount.
        if (::mount(sub.c_str(), sub.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        // Told to `folder` before the remount below, so that the bind mount is already known to it
        // if making it read-only fails.
        folder.Mounted(sub);
        // A separate step, because Linux ignores MS_RDONLY in the call that creates a bind mount;
        // the flag takes effect only through this remount.
        return ::mount(nullptr, sub.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
               0;
    }

    ProgressFile::SaveResult Save() { return ScreenProgress::Save(title, records, random, path); }

    test::TempDir folder{"kopa-progress"};
    // Initialized from `folder`, and members are initialized in the order they are declared, so
    // `folder` must stay above it.
    const fs::path dir = folder.path;
    std::string path;
    TitleScene title;
    RecordsScene records;
    test::ScriptedRandom random;
};

TEST_F(ProgressFileTest, FirstRunWritesTheDefaultsAndTheNextRunLoadsThem) {
    EXPECT_EQ(ScreenProgress::Load(title, records, random, path), LoadResult::WroteDefaults);
    // The whole load draws 38 random values, all for the file it writes. A load that writes
    // nothing draws none, which the damaged-file test uses as its sign that no save took place.
    EXPECT_EQ(random.Draws(), 38);
    const Bytes file = ReadBytes(path);
    // An assertion rather than an expectation, since the next lines index bytes 160 and 161.
    ASSERT_EQ(file.size(), 162u);
    EXPECT_EQ(file[160], 0);
    EXPECT_EQ(file[161], 0);
    EXPECT_EQ(Listing(dir), (Names{"brb.dat"}));

    TitleScene nextTitle;
    RecordsScene nextRecords;
    nextTitle.SetProgress({0, 3});  // to see the file's 0 arrive
    EXPECT_EQ(LoadFresh(nextTitle, nextRecords), LoadResult::Applied);
    EXPECT_EQ(nextTitle.ClearedLevels(), 0);
    EXPECT_EQ(nextTitle.Selector().MaxLevel(), 0);
    EXPECT_EQ(test::Number(nextTitle.RecordsButton().State()), 0);
    EXPECT_EQ(test::BestOf(nextRecords), EachLevel(-1));
    EXPECT_EQ(ReadBytes(path), file) << "a sound file is not written again";
}

TEST_F(ProgressFileTest, SaveThenLoadCarriesProgressAndBestScores) {
    title.SetProgress({0, 5});
    // 100 is one above what comes back: it reads as 99 after the round trip, while 0, 57, 99 and
    // the empty -1 return unchanged.
    records.CopyBestFrom(ByLevel({0, 57, 99, 100, -1}));
    ASSERT_TRUE(Save().ok());
    EXPECT_EQ(ReadBytes(path).size(), 162u);

    TitleScene nextTitle;
    RecordsScene nextRecords;
    EXPECT_EQ(LoadFresh(nextTitle, nextRecords), LoadResult::Applied);
    EXPECT_EQ(nextTitle.ClearedLevels(), 5);
    // The selector counts from 0 and there are five levels, so 5 cleared levels give 4, the last
    // one, and not a sixth. In the first-run test 0 cleared levels give 0.
    EXPECT_EQ(nextTitle.Selector().MaxLevel(), 4);
    EXPECT_TRUE(nextTitle.Selector().Shown());
    EXPECT_EQ(test::Number(nextTitle.RecordsButton().State()), 1);
    EXPECT_EQ(test::BestOf(nextRecords), ByLevel({0, 57, 99, 99, -1}));
}

TEST_F(ProgressFileTest, EverySaveDrawsFreshFillerAndBothFilesLoadAlike) {
    title.SetProgress({0, 3});
    records.CopyBestFrom(ByLevel({12, -1, 34, -1, -1}));
    // The fallback value feeds the filler. Saving the same progress with 100 and then with 201
    // makes the two files differ in bytes that carry no progress.
    random.fallback = 100;
    ASSERT_TRUE(Save().ok());
    const Bytes first = ReadBytes(path);
    random.fallback = 201;
    ASSERT_TRUE(Save().ok());
    const Bytes second = ReadBytes(path);
    EXPECT_EQ(second.size(), 162u);
    EXPECT_NE(first, second);

    for (const Bytes* file : {&first, &second}) {
        // The second save replaced the first file, so each version is put back before it is
        // loaded.
        WriteBytes(path, *file);
        TitleScene nextTitle;
        RecordsScene nextRecords;
        EXPECT_EQ(LoadFresh(nextTitle, nextRecords), LoadResult::Applied);
        EXPECT_EQ(nextTitle.ClearedLevels(), 3);
        EXPECT_EQ(test::BestOf(nextRecords), ByLevel({12, -1, 34, -1, -1}));
    }
}

// An existing file of 0 bytes is handled like a missing one and not like a short one: Load writes
// a full record. What it writes is the scenes' current state, here 2 cleared levels and scores 1
// to 5, and not a fixed set of defaults.
TEST_F(ProgressFileTest, EmptyFileIsWrittenWithTheValuesInMemory) {
    WriteBytes(path, {});
    FillScenes();
    EXPECT_EQ(ScreenProgress::Load(title, records, random, path), LoadResult::WroteDefaults);
    ExpectScenesAsFilled();
    const Bytes file = ReadBytes(path);
    // Decoded straight from the bytes, without going through a second Load, so the check does not
    // depend on how values are applied to scenes.
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(file.data(), file.size());
    ASSERT_EQ(file.size(), 162u);
    ASSERT_EQ(decoded.verdict, ProgressCodec::Verdict::Sound);
    EXPECT_EQ(decoded.values.record.clearedLevels, 2);
    EXPECT_EQ(decoded.values.best, ByLevel({1, 2, 3, 4, 5}));
}

TEST_F(ProgressFileTest, ShortOrDamagedFilesAreNeitherAppliedNorWritten) {
    const Bytes sound = SoundFile(MakeValues(5, {9, 8, 7, 6, 5}));
    struct Case {
        const char* name;
        Bytes file;
    };
    // The short cases are cut from a sound file, so their length is the one thing wrong with them;
    // 159 bytes is a single byte below the smallest size that loads.
    std::vector<Case> cases = {
        {"1 byte", Bytes(sound.begin(), sound.begin() + 1)},
        {"100 bytes", Bytes(sound.begin(), sound.begin() + 100)},
        {"159 bytes", Bytes(sound.begin(), sound.begin() + 159)},
        {"162 bytes of 0xFF", Bytes(162, 0xFF)},
    };
    // Bytes 0 to 155 are data and 156 to 159 the check over them, so the list takes both ends of
    // the data, one byte in the middle and every check byte. Flipping one bit with XOR is certain
    // to change the byte, whatever it held.
    for (int byte : {0, 40, 155, 156, 157, 158, 159}) {
        Bytes damaged = sound;
        damaged[byte] ^= 0x10;
        cases.push_back({byte < 156 ? "data byte changed" : "check byte changed", damaged});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.file.size() << " bytes");
        WriteBytes(path, c.file);
        FillScenes();
        EXPECT_EQ(ScreenProgress::Load(title, records, random, path), LoadResult::Ignored);
        ExpectScenesAsFilled();
        EXPECT_EQ(ReadBytes(path), c.file);
        // The same generator serves the whole loop, so a save in an earlier case would show here
        // too.
        EXPECT_EQ(random.Draws(), 0) << "nothing was saved";
    }
}

TEST_F(ProgressFileTest, OnlyTheFirst160BytesCount) {
    const Bytes sound = SoundFile(MakeValues(4, {0, 57, -1, 99, 3}), 138);  // 300 bytes
    struct Case {
        const char* name;
        Bytes file;
    };
    // The counterpart of the 159-byte case: 160 bytes already load, and the two bytes after them
    // may be missing, cut in half or followed by more.
    std::vector<Case> cases = {
        {"160 bytes", Bytes(sound.begin(), sound.begin() + 160)},
        {"161 bytes", Bytes(sound.begin(), sound.begin() + 161)},
        {"162 bytes", Bytes(sound.begin(), sound.begin() + 162)},
        {"300 bytes", sound},
    };
    // 160 and 161 are the two bytes a save writes as 0, 200 and 299 lie in the tail. XOR with 0xFF
    // changes every bit, and the load must still apply the same values.
    for (std::size_t byte : {160u, 161u, 200u, 299u}) {
        Bytes changed = sound;
        changed[byte] ^= 0xFF;
        cases.push_back({"a byte from 160 on changed", changed});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.file.size() << " bytes");
        WriteBytes(path, c.file);
        TitleScene nextTitle;
        RecordsScene nextRecords;
        EXPECT_EQ(LoadFresh(nextTitle, nextRecords), LoadResult::Applied);
        EXPECT_EQ(nextTitle.ClearedLevels(), 4);
        EXPECT_EQ(test::BestOf(nextRecords), ByLevel({0, 57, -1, 99, 3}));
        // Load leaves an odd-sized or changed file as it is and does not bring it to the usual 162
        // bytes.
        EXPECT_EQ(ReadBytes(path), c.file);
    }
}

TEST_F(ProgressFileTest, DirectoryInPlaceOfTheFileIsLeftAlone) {
    fs::create_directory(path);
    // The file inside shows that the directory was not removed and made again, which is_directory
    // alone could not tell.
    WriteBytes(fs::path(path) / "keep", {1, 2, 3});
    FillScenes();
    EXPECT_EQ(ScreenProgress::Load(title, records, random, path), LoadResult::Ignored);
    ExpectScenesAsFilled();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(ReadBytes(fs::path(path) / "keep"), (Bytes{1, 2, 3}));
    EXPECT_EQ(Listing(dir), (Names{"brb.dat"}));
}

TEST_F(ProgressFileTest, UnreadableFileIsLeftAlone) {
    const Bytes sound = SoundFile(MakeValues(5, {1, 1, 1, 1, 1}));
    WriteBytes(path, sound);
    fs::permissions(path, fs::perms::none);
    FillScenes();
    // Root reads a file whatever its mode: there the load runs as a player
    // who owns the folder and the file, to whom the file is closed.
    const auto load = [&] {
        const LoadResult result = ScreenProgress::Load(title, records, random, path);
        // Has to be checked inside the lambda: after a fork the load changes the child's copy of
        // the scenes, and the parent's would look untouched in any case.
        const bool untouched =
            title.ClearedLevels() == 2 && test::BestOf(records) == ByLevel({1, 2, 3, 4, 5});
        // A child can hand back one int, so both findings share it: the result as it is if the
        // scenes kept their values, and 100 more if they did not. The negative codes of
        // AsAnotherUser match neither.
        return static_cast<int>(result) + (untouched ? 0 : 100);
    };
    if (::geteuid() == 0) {
        // The folder changes hands too, so that the other user can reach the file and could
        // replace it; the file's mode is then what keeps it from being read.
        ASSERT_EQ(::chown(dir.c_str(), test::Nobody, test::Nobody), 0);
        ASSERT_EQ(::chown(path.c_str(), test::Nobody, test::Nobody), 0);
        EXPECT_EQ(test::AsAnotherUser(load), static_cast<int>(LoadResult::Ignored))
            << "100 more: the screens took something";
    } else {
        EXPECT_EQ(load(), static_cast<int>(LoadResult::Ignored))
            << "100 more: the screens took something";
    }
    // Gives the owner read permission again, without which an ordinary user could not compare the
    // bytes.
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(path), sound);
}

TEST_F(ProgressFileTest, SaveKeepsWhatTheOldFileHeldAfterIts162ndByte) {
    struct Case {
        std::size_t oldSize;
        std::size_t newSize;
    };
    // From 163 bytes on the size stays as it was, with a tail of 138 bytes for 300 and of one byte
    // for 163. An old file of 100 bytes has no tail and grows to 162.
    for (const Case c : {Case{300, 300}, Case{163, 163}, Case{162, 162}, Case{100, 162}}) {
        SCOPED_TRACE(testing::Message() << "old file of " << c.oldSize << " bytes");
        Bytes old = SoundFile(MakeValues(1, {}), 300 - 162);
        // Cuts the 300 bytes down to the case's size. At 100 bytes the old record is no longer
        // sound, which must not stop the save.
        old.resize(c.oldSize);
        WriteBytes(path, old);
        title.SetProgress({0, 4});
        records.UpdateBest(3, 77);
        ASSERT_TRUE(Save().ok());
        const Bytes file = ReadBytes(path);
        ASSERT_EQ(file.size(), c.newSize);
        if (c.oldSize > 162) {
            EXPECT_TRUE(std::equal(file.begin() + 162, file.end(), old.begin() + 162));
        }
        EXPECT_EQ(file[160], 0);
        EXPECT_EQ(file[161], 0);
        const ProgressCodec::Decoded decoded = ProgressCodec::Decode(file.data(), file.size());
        ASSERT_EQ(decoded.verdict, ProgressCodec::Verdict::Sound);
        EXPECT_EQ(decoded.values.record.clearedLevels, 4);
        EXPECT_EQ(decoded.values.best[3], 77);
        EXPECT_EQ(Listing(dir), (Names{"brb.dat"}));
    }
}

TEST_F(ProgressFileTest, SaveKeepsTheFilesPermissions) {
    {
        // Sets the umask for the first save alone, so that the expected mode does not depend on
        // the shell that started the test: 0666 without 022 is 0644.
        test::ScopedUmask mask(022);
        ASSERT_TRUE(Save().ok());
    }
    struct stat created {};
    ASSERT_EQ(::stat(path.c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 07777, 0644u) << "a new file takes the umask";

    // 0640 is not what the umask would give a new file, so finding it after the save shows that
    // the mode was taken from the old one. The mask 07777 drops the file type bits from st_mode.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Save().ok());
    struct stat replaced {};
    ASSERT_EQ(::stat(path.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 07777, 0640u) << "a replaced file keeps its mode";
}

TEST_F(ProgressFileTest, SaveOverADirectoryFailsAndLeavesItAlone) {
    fs::create_directory(path);
    WriteBytes(fs::path(path) / "keep", {7, 7});
    ExpectFailureNaming(Save(), path);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(ReadBytes(fs::path(path) / "keep"), (Bytes{7, 7}));
    EXPECT_EQ(Listing(dir), (Names{"brb.dat"}));
}

TEST_F(ProgressFileTest, SaveWhereThePathCannotHoldAFileFails) {
    // brb.dat's folder is a regular file: nothing can be created there, not even by root.
    WriteBytes(dir / "plain", {1, 2, 3});
    path = (dir / "plain" / "brb.dat").string();
    ExpectFailureNaming(Save(), path);
    EXPECT_EQ(ReadBytes(dir / "plain"), (Bytes{1, 2, 3}));
    EXPECT_EQ(Listing(dir), (Names{"plain"}));
}

TEST_F(ProgressFileTest, SaveIntoAReadOnlyDirectoryFailsAndKeepsTheOldFile) {
    const fs::path sub = dir / "ro";
    fs::create_directory(sub);
    path = (sub / "brb.dat").string();
    const Bytes old = SoundFile(MakeValues(2, {3}), 20);
    WriteBytes(path, old);
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder that only its permissions keep from being written gets a "
                        "writable file written in place; a read-only mount, which only root "
                        "can make, refuses it";
    // Must come after the old file is written, because nothing can be written in the folder from
    // here on.
    if (!MakeReadOnly(sub)) GTEST_SKIP() << "no read-only bind mount on this system";
    title.SetProgress({0, 5});
    ExpectFailureNaming(Save(), path);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Listing(sub), (Names{"brb.dat"}));
}

TEST_F(ProgressFileTest, FirstRunInAReadOnlyDirectoryReportsTheFailedSave) {
    const fs::path sub = dir / "ro";
    fs::create_directory(sub);
    path = (sub / "brb.dat").string();
    // Needs no root, unlike the test above: there is no old file to write over, and creating one
    // takes write permission on the folder.
    if (!MakeReadOnly(sub)) GTEST_SKIP() << "no read-only bind mount on this system";
    EXPECT_EQ(ScreenProgress::Load(title, records, random, path), LoadResult::SaveFailed);
    EXPECT_TRUE(Listing(sub).empty());
    // A failed save leaves the new scene at its starting value.
    EXPECT_EQ(title.ClearedLevels(), 0);
}

// A full disk, with no free block or no free inode left: writing over the
// record needs neither, so the save succeeds and the file stays the same file.
TEST_F(ProgressFileTest, SaveOntoAFullDiskWritesOverTheOldRecord) {
    struct Case {
        const char* name;
        const char* options;  // the small disk's
        bool inodes;          // filled with files rather than with one file's blocks
    };
    for (const Case& c :
         {Case{"no free block", "size=8k", false}, Case{"no free inode", "nr_inodes=16", true}}) {
        // The case's name doubles as the mount point's folder, which keeps the two small disks
        // apart while both are mounted.
        SCOPED_TRACE(c.name);
        const fs::path sub = dir / c.name;
        fs::create_directory(sub);
        if (::mount("tmpfs", sub.c_str(), "tmpfs", 0, c.options) != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        folder.Mounted(sub);
        path = (sub / "brb.dat").string();
        const Bytes old = SoundFile(MakeValues(3, {44}), 138);
        // Written before the disk is filled, so the record already owns its block and its inode.
        WriteBytes(path, old);
        Names filling = test::FillDisk(sub, c.inodes);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        title.SetProgress({0, 5});
        const ProgressFile::SaveResult saved = Save();
        ASSERT_TRUE(saved.ok()) << saved.error.message();
        const Bytes now = ReadBytes(path);
        ASSERT_EQ(now.size(), old.size());
        EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162));
        TitleScene nextTitle;
        RecordsScene nextRecords;
        EXPECT_EQ(LoadFresh(nextTitle, nextRecords), LoadResult::Applied);
        EXPECT_EQ(nextTitle.ClearedLevels(), 5);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The same inode number means the record was overwritten in place; a new file renamed over
        // it would have another one.
        EXPECT_EQ(after.st_ino, before.st_ino);
        filling.push_back("brb.dat");
        // FillDisk names files in the order it made them, so fill10 comes after fill9; sorted as
        // text it comes before fill2, which is the order the comparison needs.
        std::sort(filling.begin(), filling.end());
        EXPECT_EQ(Listing(sub), filling);
    }
}

TEST_F(ProgressFileTest, WriteThatStopsHalfWayFailsAndKeepsTheOldFile) {
    // 162 + 50 = 212 bytes, so the 100-byte limit falls inside the record, well before the end of
    // what has to be written.
    const Bytes old = SoundFile(MakeValues(1, {10, 20}), 50);
    WriteBytes(path, old);
    // Files may grow to 100 bytes only: the first write gets that far, the next fails.
    title.SetProgress({0, 5});
    ProgressFile::SaveResult result;
    {
        // Lives in a block of its own so that the limit is gone before the checks below run.
        const test::ScopedFileSizeLimit limit(100);
        ASSERT_TRUE(limit.Active());
        result = Save();
    }

    ExpectFailureNaming(result, path);
    EXPECT_EQ(ReadBytes(path), old);
    // No half-written second file may stay behind in the folder.
    EXPECT_EQ(Listing(dir), (Names{"brb.dat"}));
}

}  // namespace
}  // namespace kopa
