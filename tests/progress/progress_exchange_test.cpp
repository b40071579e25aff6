// Progress from elsewhere meeting the progress file: nothing the player
// reached is lowered without asking. Each case is written out as the values
// on either side and what the file must hold after.
#include "progress/progress_exchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "progress/progress_codec.h"
#include "support/file_bytes.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

using test::Bytes;
using test::MakeValues;
using test::SoundFile;
using Check = ProgressExchange::FileCheck;
using Taken = ProgressExchange::Taken;

// A sound file's bytes with one masked byte changed: a check fails.
Bytes Damaged(const ProgressCodec::Values& values) {
    Bytes bytes = SoundFile(values);
    // XOR with a non-zero mask changes the byte whatever its value, and the length stays the same,
    // so the record fails as Damaged and not as Short.
    bytes[40] ^= 0x5A;
    return bytes;
}

const Bytes None;
// Three bytes fewer than the 162 an export without a tail has; the cases expect Short for it, not
// Damaged.
const Bytes Short = Bytes(159, 7);

// The picked file, the file it would replace and the expected answers. gameUnderWay is an input
// and the two asks are results; all three are bool, so a wrong order still compiles.
struct CheckCase {
    // Becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores.
    const char* name;
    Bytes file;
    Bytes held;
    Check check;
    bool gameUnderWay;
    bool askLower;
    bool askEndGame;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class PickedFile : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PickedFile, IsRefusedAskedAboutOrTaken) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(ProgressExchange::Check(c.file, c.held), c.check);
    const ProgressExchange::PickPlan plan = ProgressExchange::Plan(c.file, c.held, c.gameUnderWay);
    EXPECT_EQ(plan.check, c.check);
    // Follows from the check, so the table has no column for it. A refused file asks nothing, even
    // in the Short and Damaged cases, where a game is under way.
    EXPECT_EQ(plan.refuse, c.check == Check::Short || c.check == Check::Damaged);
    EXPECT_EQ(plan.askLower, c.askLower);
    EXPECT_EQ(plan.askEndGame, c.askEndGame);
}

// A level without a score counts as -1, and fewer levels or one lower score is enough for Lower.
// AScoreMissing picks {20} over {20, 1}: level 1 would go from 1 to -1, so the player is asked,
// and asked as well about the game under way. A damaged held file has nothing to lose, so zero
// levels over its 5 and 99 is Sound. Tails do not count in the comparison.
INSTANTIATE_TEST_SUITE_P(
    Exchange, PickedFile,
    ::testing::Values(
        CheckCase{"MoreOverLess", SoundFile(MakeValues(3, {20, 30})),
                  SoundFile(MakeValues(2, {20, 10})), Check::Sound, false, false, false},
        CheckCase{"TheSame", SoundFile(MakeValues(2, {20})), SoundFile(MakeValues(2, {20})),
                  Check::Sound, false, false, false},
        CheckCase{"FewerLevels", SoundFile(MakeValues(1, {20, 30})),
                  SoundFile(MakeValues(2, {20, 30})), Check::Lower, false, true, false},
        CheckCase{"OneWorseScore", SoundFile(MakeValues(4, {20, 29, 50})),
                  SoundFile(MakeValues(4, {20, 30, 50})), Check::Lower, false, true, false},
        CheckCase{"AScoreMissing", SoundFile(MakeValues(2, {20})),
                  SoundFile(MakeValues(2, {20, 1})), Check::Lower, true, true, true},
        CheckCase{"NothingHeld", SoundFile(MakeValues(0, {})), None, Check::Sound, true, false,
                  true},
        CheckCase{"OverADamagedFile", SoundFile(MakeValues(0, {})), Damaged(MakeValues(5, {99})),
                  Check::Sound, false, false, false},
        CheckCase{"WithATail", SoundFile(MakeValues(2, {20}), 30), SoundFile(MakeValues(2, {20})),
                  Check::Sound, false, false, false},
        CheckCase{"Short", Short, SoundFile(MakeValues(0, {})), Check::Short, true, false, false},
        CheckCase{"Empty", None, None, Check::Short, false, false, false},
        CheckCase{"Damaged", Damaged(MakeValues(5, {99})), None, Check::Damaged, true, false,
                  false}),
    [](const auto& test) { return std::string(test.param.name); });

struct StoredCase {
    const char* name;
    Bytes stored;
    Bytes held;  // None: no file
    Taken taken;
    // What the file holds after: the stored bytes themselves, the held ones,
    // or a merge of these values.
    enum { Stored, Held, Values } after;
    ProgressCodec::Values merged;
};

void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredRecord : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredRecord, IsMergedIntoTheFileAndNeverLowersIt) {
    const StoredCase& c = GetParam();
    test::TempDir dir("kopa-exchange");
    const std::string path = (dir / "brb.dat").string();
    // With nothing held no file is made, so TakeStored meets a path that does not exist rather
    // than an empty file.
    if (!c.held.empty()) test::WriteBytes(path, c.held);
    test::ScriptedRandom filler;
    EXPECT_EQ(ProgressExchange::TakeStored(c.stored, path, filler), c.taken);
    const Bytes file = test::ReadBytes(path);
    switch (c.after) {
        case StoredCase::Stored:
            EXPECT_EQ(file, c.stored);
            break;
        case StoredCase::Held:
            EXPECT_EQ(file, c.held);
            break;
        // A merge is neither side's bytes, so it is decoded and compared by value. The verdict is
        // asserted first, because values from an unsound record would prove nothing.
        case StoredCase::Values: {
            const ProgressCodec::Decoded decoded = ProgressCodec::Decode(file.data(), file.size());
            ASSERT_EQ(decoded.verdict, ProgressCodec::Verdict::Sound);
            EXPECT_EQ(decoded.values.record.clearedLevels, c.merged.record.clearedLevels);
            for (int level = 0; level < LevelCount; ++level)
                EXPECT_EQ(decoded.values.best[level], c.merged.best[level]) << "level " << level;
            break;
        }
    }
}

// The higher value wins on each count. In EachHoldsMore the stored record has 1 level and {12, -1,
// 30}, the file 3 and {10, 20, 31}, which gives 3 and {12, 20, 31}. A stored record that is ahead
// somewhere and behind nowhere goes in as its own bytes, tail included; one that adds nothing or
// is not sound leaves the file untouched.
INSTANTIATE_TEST_SUITE_P(
    Exchange, StoredRecord,
    ::testing::Values(
        StoredCase{"IntoNoFile",
                   SoundFile(MakeValues(1, {12})),
                   None,
                   Taken::Replaced,
                   StoredCase::Stored,
                   {}},
        StoredCase{"MoreWithItsTail",
                   SoundFile(MakeValues(3, {12, 14}), 20),
                   SoundFile(MakeValues(2, {12})),
                   Taken::Replaced,
                   StoredCase::Stored,
                   {}},
        StoredCase{"OverADamagedFile",
                   SoundFile(MakeValues(0, {})),
                   Damaged(MakeValues(5, {})),
                   Taken::Replaced,
                   StoredCase::Stored,
                   {}},
        StoredCase{"TheSameBytes",
                   SoundFile(MakeValues(2, {12})),
                   SoundFile(MakeValues(2, {12})),
                   Taken::Unchanged,
                   StoredCase::Held,
                   {}},
        StoredCase{"Less",
                   SoundFile(MakeValues(1, {12})),
                   SoundFile(MakeValues(2, {12, 5})),
                   Taken::Unchanged,
                   StoredCase::Held,
                   {}},
        StoredCase{"Damaged",
                   Damaged(MakeValues(5, {99})),
                   SoundFile(MakeValues(1, {})),
                   Taken::Unchanged,
                   StoredCase::Held,
                   {}},
        StoredCase{
            "Short", Short, SoundFile(MakeValues(1, {})), Taken::Unchanged, StoredCase::Held, {}},
        StoredCase{"EachHoldsMore", SoundFile(MakeValues(1, {12, -1, 30})),
                   SoundFile(MakeValues(3, {10, 20, 31})), Taken::Merged, StoredCase::Values,
                   MakeValues(3, {12, 20, 31})}),
    [](const auto& test) { return std::string(test.param.name); });

// Being ahead in one place is enough: the third case holds 10 against 12 on level 0 but 3 levels
// against 1, so it is true. A longer tail is no progress, and an unsound record on either side
// gives false. The held file comes first here, unlike in Check; both are Bytes, so swapped
// arguments compile.
TEST(ProgressExchange, TheHeldFileHoldsMoreOnlyWhereTheSoundStoredRecordLacksSomething) {
    // (held, stored, whether the held file holds more)
    const struct {
        Bytes held, stored;
        bool more;
    } cases[] = {
        {SoundFile(MakeValues(2, {12, 5})), SoundFile(MakeValues(1, {12})), true},
        {SoundFile(MakeValues(1, {22})), SoundFile(MakeValues(1, {12})), true},
        {SoundFile(MakeValues(3, {10, 20, 31})), SoundFile(MakeValues(1, {12, -1, 30})), true},
        {SoundFile(MakeValues(1, {12})), SoundFile(MakeValues(1, {22})), false},
        {SoundFile(MakeValues(2, {12})), SoundFile(MakeValues(2, {12}), 30), false},
        {SoundFile(MakeValues(5, {99})), Damaged(MakeValues(1, {})), false},
        {SoundFile(MakeValues(5, {99})), None, false},
        {Damaged(MakeValues(5, {99})), SoundFile(MakeValues(1, {})), false},
    };
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(ProgressExchange::HoldsMore(c.held, c.stored), c.more) << "case " << i++;
}

// Three moments of one exchange: picked is the file the player chose, asked what the progress file
// held when the question was put, held what it holds when the answer comes. A rise from asked to
// held is progress the player was not shown.
struct PickedCase {
    const char* name;
    ProgressCodec::Values picked;
    std::optional<ProgressCodec::Values> asked;  // none: nothing was asked
    ProgressCodec::Values held;                  // the file when the answer came
    ProgressCodec::Values after;
    bool asPicked;  // the picked file's bytes themselves, with its tail
};

void PrintTo(const PickedCase& c, std::ostream* out) {
    *out << c.name;
}

class AgreedFile : public ::testing::TestWithParam<PickedCase> {};

TEST_P(AgreedFile, LowersOnlyWhatThePlayerSaw) {
    const PickedCase& c = GetParam();
    test::TempDir dir("kopa-exchange");
    const std::string path = (dir / "brb.dat").string();
    test::WriteBytes(path, SoundFile(c.held));
    test::ScriptedRandom filler;
    const Bytes picked = SoundFile(c.picked, 12);
    // With nothing asked TakePicked gets empty bytes and takes the picked file as it is: NotAsked
    // expects 1 level and {25} over a held 4 and {90}.
    const Bytes asked = c.asked ? SoundFile(*c.asked) : None;
    ASSERT_TRUE(ProgressExchange::TakePicked(picked, asked, path, filler));
    const Bytes file = test::ReadBytes(path);
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(file.data(), file.size());
    ASSERT_EQ(decoded.verdict, ProgressCodec::Verdict::Sound);
    EXPECT_EQ(decoded.values.record.clearedLevels, c.after.record.clearedLevels);
    for (int level = 0; level < LevelCount; ++level)
        EXPECT_EQ(decoded.values.best[level], c.after.best[level]) << "level " << level;
    // Where the result equals the picked values the file must be the picked one byte for byte, its
    // 12 tail bytes included.
    if (c.asPicked) {
        EXPECT_EQ(file, picked);
    }
}

// A value that is the same in asked and held gives way to the picked one, even a lower one; a
// value raised since becomes the higher of picked and held. ALevelRaisedMeanwhile: level 1 went
// from 12 to 30 and the pick has 0, so 30 stays, while level 2 is still 7 and drops to -1.
// RaisedBelowTheFile: level 0 went from 10 to 20, but the pick's 50 beats it, so the picked bytes
// go in unmerged.
INSTANTIATE_TEST_SUITE_P(
    Exchange, AgreedFile,
    ::testing::Values(
        PickedCase{"NothingArrived", MakeValues(5, {57, 0, -1, 99, 12}), MakeValues(3, {40, 12, 7}),
                   MakeValues(3, {40, 12, 7}), MakeValues(5, {57, 0, -1, 99, 12}), true},
        PickedCase{"ALevelRaisedMeanwhile", MakeValues(5, {57, 0, -1, 99, 12}),
                   MakeValues(3, {40, 12, 7}), MakeValues(3, {40, 30, 7}),
                   MakeValues(5, {57, 30, -1, 99, 12}), false},
        PickedCase{"ClearsAndAScoreMeanwhile", MakeValues(1, {25}), MakeValues(2, {20, 30}),
                   MakeValues(4, {20, 30, 5, 6}), MakeValues(4, {25, -1, 5, 6}), false},
        PickedCase{"RaisedBelowTheFile", MakeValues(2, {50, 40}), MakeValues(2, {10, 50}),
                   MakeValues(2, {20, 50}), MakeValues(2, {50, 40}), true},
        PickedCase{"NotAsked", MakeValues(1, {25}), std::nullopt, MakeValues(4, {90}),
                   MakeValues(1, {25}), true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ProgressExchange, AnExportIsTheSoundFileAsItIsOrTheValuesInMemory) {
    test::ScriptedRandom random;
    const Bytes sound = SoundFile(MakeValues(2, {20}), 5);
    EXPECT_EQ(ProgressExchange::Export(sound, MakeValues(4, {}), random), sound);
    // Nothing usable is held in these cases, so the record is made from memory; the damaged file's
    // 3 levels must not show in the 4 expected.
    for (const Bytes& held : {None, Short, Damaged(MakeValues(3, {}))}) {
        const Bytes made = ProgressExchange::Export(held, MakeValues(4, {7, 8}), random);
        ASSERT_EQ(made.size(), 162u);
        const ProgressCodec::Decoded decoded = ProgressCodec::Decode(made.data(), made.size());
        ASSERT_EQ(decoded.verdict, ProgressCodec::Verdict::Sound);
        EXPECT_EQ(decoded.values.record.clearedLevels, 4);
        EXPECT_EQ(decoded.values.best[0], 7);
        EXPECT_EQ(decoded.values.best[1], 8);
        EXPECT_EQ(decoded.values.best[2], -1);
    }
}

TEST(ProgressExchange, ReplaceWritesExactlyTheBytesOrRemovesTheFile) {
    test::TempDir dir("kopa-exchange");
    const std::string path = (dir / "brb.dat").string();
    const Bytes bytes = SoundFile(MakeValues(1, {}), 3);
    EXPECT_TRUE(ProgressExchange::Replace(path, bytes));
    EXPECT_EQ(ProgressExchange::Read(path), bytes);
    // Empty bytes remove the file, so what Read gives for a missing file can be passed back to
    // Replace to restore that state.
    EXPECT_TRUE(ProgressExchange::Replace(path, None));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(ProgressExchange::Read(path).empty());
    // The folder "none" does not exist and Replace does not make it, so the write is reported as
    // failed.
    EXPECT_FALSE(ProgressExchange::Replace((dir / "none" / "brb.dat").string(), bytes));
}

}  // namespace
}  // namespace kopa
