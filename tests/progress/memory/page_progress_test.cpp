// The web page's progress file on the memory side of the progress units
// (src/progress/memory/): the same saves as on a disk, with the rules the
// page relies on. A save never lowers what the file holds and keeps what
// follows the record; a damaged file is left as it is until the next save;
// a file torn between two records is read from the backup its save made,
// and a later save merges that and removes the backup. Each test has a
// folder of its own: the memory is the process's.
#include <gtest/gtest.h>

#include <string>

#include "progress/progress_codec.h"
#include "progress/progress_exchange.h"
#include "progress/progress_file.h"
#include "progress/progress_folder.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"

namespace kopa {
namespace {

using test::BackupOf;
using test::Bytes;
using test::MakeValues;
using test::SameValues;
using test::SoundFile;
using LoadResult = ProgressFile::LoadResult;

class PageProgress : public testing::Test {
  protected:
    PageProgress()
        : folder("/" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "/"),
          path(folder + "brb.dat"),
          backupPath(folder + ".brb.dat.kopa-backup") {}

    LoadResult Load(ProgressCodec::Values& values) {
        return ProgressFile::Load(values, random, path);
    }
    bool Save(const ProgressCodec::Values& values) {
        return ProgressFile::Save(values, random, path).ok();
    }
    // The values of the record the file holds; false when it is not sound.
    bool Holds(ProgressCodec::Values& values) const {
        const Bytes bytes = ProgressExchange::Read(path);
        const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes.data(), bytes.size());
        values = decoded.values;
        return decoded.verdict == ProgressCodec::Verdict::Sound;
    }

    test::ScriptedRandom random;
    const std::string folder;
    const std::string path;
    const std::string backupPath;
};

TEST_F(PageProgress, AFirstLoadWritesTheValuesInMemoryAndTheNextReadsThem) {
    ProgressCodec::Values values = MakeValues(1, {});
    EXPECT_EQ(Load(values), LoadResult::WroteDefaults);
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(held));
    EXPECT_TRUE(SameValues(held, MakeValues(1, {})));
    ASSERT_TRUE(Save(MakeValues(2, {17})));
    ProgressCodec::Values next = MakeValues(0, {});
    EXPECT_EQ(Load(next), LoadResult::Applied);
    EXPECT_TRUE(SameValues(next, MakeValues(2, {17})));
}

TEST_F(PageProgress, ASaveNeverLowersWhatTheFileHoldsAndKeepsWhatFollowsTheRecord) {
    const Bytes stored = SoundFile(MakeValues(4, {30, 12}), 20);
    ASSERT_TRUE(ProgressExchange::Replace(path, stored));
    ASSERT_TRUE(Save(MakeValues(2, {40, 5, 9})));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(held));
    EXPECT_TRUE(SameValues(held, MakeValues(4, {40, 12, 9})));
    const Bytes now = ProgressExchange::Read(path);
    ASSERT_EQ(now.size(), stored.size());
    EXPECT_EQ(Bytes(now.begin() + 162, now.end()), Bytes(stored.begin() + 162, stored.end()));
    EXPECT_EQ(ProgressExchange::Read(backupPath), Bytes{}) << "the save left its backup";
}

TEST_F(PageProgress, ADamagedFileIsLeftAsItIsUntilTheNextSave) {
    Bytes damaged = SoundFile(MakeValues(3, {20}));
    damaged[40] ^= 0x5A;
    ASSERT_TRUE(ProgressExchange::Replace(path, damaged));
    ProgressCodec::Values values = MakeValues(1, {8});
    EXPECT_EQ(Load(values), LoadResult::Ignored);
    EXPECT_TRUE(SameValues(values, MakeValues(1, {8})));
    EXPECT_EQ(ProgressExchange::Read(path), damaged);
    ASSERT_TRUE(Save(MakeValues(2, {11})));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(held));
    EXPECT_TRUE(SameValues(held, MakeValues(2, {11})));
}

// A torn brb.dat beside the backup its save made, as the desktop's backup
// has them: a tag, the record written over, the record being written and
// the file's bytes before. The file holds the old record up to byte 100 and
// the new one from there. The backup is taken only for its own file.
struct TornCase {
    const char* name;
    bool backupOfThisSave;
};

class TornFile : public PageProgress, public testing::WithParamInterface<TornCase> {};

TEST_P(TornFile, IsReadFromItsBackupAndTheNextSaveMergesIt) {
    const bool taken = GetParam().backupOfThisSave;
    const Bytes old = SoundFile(MakeValues(4, {12, 34}));
    const Bytes written = SoundFile(MakeValues(1, {}));
    Bytes torn = written;
    std::copy(old.begin(), old.begin() + 100, torn.begin());
    ASSERT_NE(ProgressCodec::Decode(torn.data(), torn.size()).verdict,
              ProgressCodec::Verdict::Sound);
    ASSERT_TRUE(ProgressExchange::Replace(path, torn));
    const Bytes backup = BackupOf(old, taken ? written : SoundFile(MakeValues(2, {7})));
    ASSERT_TRUE(ProgressExchange::Replace(backupPath, backup));

    ProgressCodec::Values values = MakeValues(2, {});
    EXPECT_EQ(Load(values), taken ? LoadResult::Applied : LoadResult::Ignored);
    EXPECT_TRUE(SameValues(values, taken ? MakeValues(4, {12, 34}) : MakeValues(2, {})));
    EXPECT_EQ(ProgressExchange::Read(path), torn) << "loading wrote the file";

    ASSERT_TRUE(Save(MakeValues(3, {50})));
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(held));
    EXPECT_TRUE(SameValues(held, taken ? MakeValues(4, {50, 34}) : MakeValues(3, {50})));
    EXPECT_EQ(ProgressExchange::Read(backupPath), Bytes{}) << "the backup stayed";
}

INSTANTIATE_TEST_SUITE_P(PageProgress, TornFile,
                         testing::Values(TornCase{"ForThisFile", true},
                                         TornCase{"ForAnotherRecord", false}),
                         [](const testing::TestParamInfo<TornCase>& c) { return c.param.name; });

// The folder's new file is made whole under its name, never over a file
// that has it; and a record put in place of nothing leaves no file.
TEST_F(PageProgress, ANewFileIsNeverMadeOverOneThatHasItsName) {
    std::error_code error;
    const ProgressFolder at(path, error);
    ASSERT_FALSE(error);
    const Bytes first = SoundFile(MakeValues(1, {3}));
    const Bytes second = SoundFile(MakeValues(5, {9}));
    EXPECT_FALSE(at.Create(first.data(), first.size()));
    EXPECT_EQ(at.Create(second.data(), second.size()), std::errc::file_exists);
    EXPECT_EQ(ProgressExchange::Read(path), first);
    ASSERT_TRUE(ProgressExchange::Replace(path, Bytes{}));
    EXPECT_EQ(ProgressExchange::Read(path), Bytes{});
    ProgressCodec::Values values = MakeValues(2, {});
    EXPECT_EQ(Load(values), LoadResult::WroteDefaults) << "the emptied record is still there";
}

}  // namespace
}  // namespace kopa
