/*
 * Checks how progress values are packed into a stored block and read back. Encode lays out digits,
 * random filler and derived bytes, adds check bytes, masks the block and appends two zero bytes;
 * Decode returns a verdict along with the values. Tests that need a block Encode would not produce
 * call Arrange for the plain bytes, change some, and pass them to Seal, which makes the checks
 * match. The first tests cover the position and weight tables that both directions depend on.
 */
#include "progress/progress_codec.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "progress/progress_tables.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"

namespace kopa {
namespace {

using namespace progress;
using Values = ProgressCodec::Values;
using Verdict = ProgressCodec::Verdict;
using test::MakeValues;

// Uses EXPECT throughout, so one failure lists each field that differs. Callers assert a Sound
// verdict first, since the values are of interest only then.
void ExpectValues(const Values& actual, const Values& expected) {
    EXPECT_EQ(actual.record.reserved, expected.record.reserved);
    EXPECT_EQ(actual.record.clearedLevels, expected.record.clearedLevels);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(actual.best[i], expected.best[i]) << "level " << i;
}

// The plain bytes 0 to 159 of a stored block.
std::vector<unsigned char> Unmask(const ProgressCodec::Bytes& bytes) {
    // XOR with the same mask undoes the masking. Only the low eight bits of a mask entry take
    // part, and the two bytes after the block are left out because they carry no mask.
    std::vector<unsigned char> plain(BlockSize);
    for (int i = 0; i < BlockSize; ++i) plain[i] = bytes[i] ^ (FileMask[i] & 0xFF);
    return plain;
}

ProgressCodec::Decoded DecodeAll(const ProgressCodec::Bytes& bytes) {
    return ProgressCodec::Decode(bytes.data(), bytes.size());
}

TEST(ProgressTables, SlotsFillerAndDerivedBytesShareOutPositions0To155) {
    // Counts how many tables claim each position. A count of 2 would mean that one write
    // overwrites another, and 0 a byte that nothing sets. The range checks are ASSERTs because the
    // positions index this vector.
    std::vector<int> owners(DataSize, 0);
    for (int p : SlotPositions) {
        ASSERT_GE(p, 0);
        ASSERT_LT(p, DataSize);
        ++owners[p];
    }
    for (int p : FillerPositions) {
        ASSERT_GE(p, 0);
        ASSERT_LT(p, DataSize);
        ++owners[p];
    }
    for (const auto& d : DerivedBytes) {
        ASSERT_GE(d[0], 0);
        ASSERT_LT(d[0], DataSize);
        ++owners[d[0]];
    }
    for (int p = 0; p < DataSize; ++p) EXPECT_EQ(owners[p], 1) << "position " << p;
}

TEST(ProgressTables, DerivedBytesNameSlotsAndByteAddends) {
    for (const auto& d : DerivedBytes) {
        EXPECT_GE(d[1], 0);
        EXPECT_LE(d[1], 255);
        // Entries 2 to 4 are slot numbers, not byte positions; they reach the block by way of
        // SlotPositions.
        for (int k = 2; k < 5; ++k) {
            EXPECT_GE(d[k], 0);
            EXPECT_LT(d[k], SlotCount);
        }
    }
}

// An odd weight times a change of 1 to 255 is never a multiple of 256. An even one can be: weight
// 2 turns a change of 128 into 256, which is 0 in a byte.
TEST(ProgressTables, EveryCheckWeightIsOdd) {
    // What makes every single-byte change show in every check byte.
    for (int k = 0; k < CheckCount; ++k)
        for (int i = 0; i < DataSize; ++i) EXPECT_EQ(CheckWeights[k][i] % 2, 1) << k << " " << i;
}

TEST(ProgressCodec, RoundTripsEveryValueTheFormatHolds) {
    struct Case {
        Values in;
        Values out;
    };
    // Scores above 99 are stored as 99 and negative ones come back as -1, meaning no score. The
    // cleared count is not held to the five levels: 9 survives the trip.
    const Case cases[] = {
        {MakeValues(0, {-1, -1, -1, -1, -1}), MakeValues(0, {-1, -1, -1, -1, -1})},
        {MakeValues(5, {0, 57, 99, 9, 10}), MakeValues(5, {0, 57, 99, 9, 10})},
        {MakeValues(1, {100, 1000, 255, 256, 2147483647}), MakeValues(1, {99, 99, 99, 99, 99})},
        {MakeValues(2, {-7, -100, -2147483647 - 1, 50, -1}), MakeValues(2, {-1, -1, -1, 50, -1})},
        {MakeValues(3, {1, 2, 3, 4, 5}), MakeValues(3, {1, 2, 3, 4, 5})},
        {MakeValues(4, {98, 90, 89, 11, 0}), MakeValues(4, {98, 90, 89, 11, 0})},
        {MakeValues(9, {-1, 0, -1, 0, -1}), MakeValues(9, {-1, 0, -1, 0, -1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cleared " << c.in.record.clearedLevels);
        test::ScriptedRandom random;
        random.fallback = 12345;
        const ProgressCodec::Decoded decoded = DecodeAll(ProgressCodec::Encode(c.in, random));
        ASSERT_EQ(decoded.verdict, Verdict::Sound);
        ExpectValues(decoded.values, c.out);
    }
}

TEST(ProgressCodec, SlotsHoldTheDigitsOfEachScore) {
    test::ScriptedRandom random;
    const auto plain = Unmask(ProgressCodec::Encode(MakeValues(5, {57, -1, 0, 100, 9}), random));
    auto slot = [&](int s) { return static_cast<int>(plain[SlotPositions[s]]); };
    EXPECT_EQ(slot(0), 0);
    EXPECT_EQ(slot(1), 5);
    // No score is written as tens 10 and units 0, which keeps it apart from a real score of 0. The
    // 100 shows the cap being applied before the split into digits, giving 9 and 9.
    const int digits[5][2] = {{5, 7}, {10, 0}, {0, 0}, {9, 9}, {0, 9}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slot(2 + 2 * i), digits[i][0]) << "tens of level " << i;
        EXPECT_EQ(slot(3 + 2 * i), digits[i][1]) << "units of level " << i;
    }
    for (int s = 12; s < SlotCount; ++s) EXPECT_EQ(slot(s), 0) << "reserved slot " << s;
}

TEST(ProgressCodec, FillerTakesEachDrawModulo256InTableOrderThenTwoZeroBytes) {
    // 38 different draws over the whole range 0 to 32767.
    test::ScriptedRandom random{
        32767, 31906, 31045, 30184, 29323, 28462, 27601, 26740, 25879, 25018, 24157, 23296, 22435,
        21574, 20713, 19852, 18991, 18130, 17269, 16408, 15547, 14686, 13825, 12964, 12103, 11242,
        10381, 9520,  8659,  7798,  6937,  6076,  5215,  4354,  3493,  2632,  1771,  910};
    // The script holds exactly one draw for each filler byte, so a draw too many or too few shows
    // in the two counts below.
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(MakeValues(0, {}), random);
    EXPECT_EQ(random.Draws(), FillerCount);
    EXPECT_EQ(random.Remaining(), 0u);
    const auto plain = Unmask(bytes);
    // The draws fall by 861, which is 93 modulo 256. As 93 is odd, the 38 bytes all differ, and
    // two fillers written in the wrong order would be noticed. The first is 32767 % 256 = 255, the
    // second 31906 % 256 = 162.
    for (int j = 0; j < FillerCount; ++j)
        EXPECT_EQ(plain[FillerPositions[j]], (32767 - 861 * j) % 256) << "filler " << j;
    EXPECT_EQ(bytes[160], 0);
    EXPECT_EQ(bytes[161], 0);
}

TEST(ProgressCodec, DerivedBytesFollowTheSlotsAlone) {
    const Values values = MakeValues(3, {57, -1, 0, 99, 12});
    test::ScriptedRandom low;
    test::ScriptedRandom high;
    high.fallback = 255;
    const auto a = Unmask(ProgressCodec::Encode(values, low));
    const auto b = Unmask(ProgressCodec::Encode(values, high));
    // An entry holds the target position, an addend and three slots; the target is their sum
    // modulo 256. Comparing the two encodings shows that the filler has no part in it.
    for (const auto& d : DerivedBytes) {
        const int sum =
            d[1] + a[SlotPositions[d[2]]] + a[SlotPositions[d[3]]] + a[SlotPositions[d[4]]];
        EXPECT_EQ(a[d[0]], sum % 256) << "target " << d[0];
        EXPECT_EQ(a[d[0]], b[d[0]]) << "target " << d[0] << " moved with the filler";
    }
}

TEST(ProgressCodec, TwoEncodingsOfTheSameValuesDifferOnlyInFillerAndChecks) {
    const Values values = MakeValues(4, {10, 20, 30, 40, -1});
    test::ScriptedRandom first;
    first.fallback = 1000;
    test::ScriptedRandom second;
    // Modulo 256, 1000 is 232 and 2001 is 209, so the filler bytes are bound to differ. Two
    // fallbacks a multiple of 256 apart would give the same filler.
    second.fallback = 2001;
    const ProgressCodec::Bytes a = ProgressCodec::Encode(values, first);
    const ProgressCodec::Bytes b = ProgressCodec::Encode(values, second);
    EXPECT_NE(a, b);

    const std::set<int> filler(std::begin(FillerPositions), std::end(FillerPositions));
    const auto pa = Unmask(a);
    const auto pb = Unmask(b);
    // Stops before the check bytes, which depend on the filler and may differ as well.
    for (int i = 0; i < DataSize; ++i) {
        if (filler.count(i) != 0)
            EXPECT_NE(pa[i], pb[i]) << "filler at " << i;
        else
            EXPECT_EQ(pa[i], pb[i]) << "position " << i;
    }
    for (const auto* bytes : {&a, &b}) {
        const ProgressCodec::Decoded decoded = DecodeAll(*bytes);
        ASSERT_EQ(decoded.verdict, Verdict::Sound);
        ExpectValues(decoded.values, values);
    }
}

TEST(ProgressCodec, FewerThan160BytesAreShort) {
    test::ScriptedRandom random;
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(MakeValues(2, {5}), random);
    // The size is tested before the content: these bytes come from a sound block, and even 159 of
    // them are Short, not CheckFailed. Size 0 is included.
    for (std::size_t size = 0; size < 160; ++size)
        EXPECT_EQ(ProgressCodec::Decode(bytes.data(), size).verdict, Verdict::Short) << size;
    EXPECT_EQ(ProgressCodec::Decode(bytes.data(), 160).verdict, Verdict::Sound);
}

TEST(ProgressCodec, AnyChangeInTheFirst160BytesFailsTheCheck) {
    test::ScriptedRandom random;
    random.fallback = 777;
    const ProgressCodec::Bytes sound =
        ProgressCodec::Encode(MakeValues(5, {1, 2, 3, 4, 5}), random);
    // Covers each byte of the block, so filler, derived and check bytes are protected just like
    // the slots. The flips include the lowest bit alone, the highest bit alone and all eight.
    for (int i = 0; i < BlockSize; ++i) {
        for (int flip : {0x01, 0x80, 0xFF, 0x5A}) {
            ProgressCodec::Bytes bytes = sound;
            bytes[i] ^= static_cast<unsigned char>(flip);
            EXPECT_EQ(DecodeAll(bytes).verdict, Verdict::CheckFailed)
                << "byte " << i << " xor " << flip;
        }
    }
}

TEST(ProgressCodec, BytesFrom160OnAreNotLookedAt) {
    test::ScriptedRandom random;
    const Values values = MakeValues(5, {0, 57, 99, -1, 42});
    const ProgressCodec::Bytes sound = ProgressCodec::Encode(values, random);
    std::vector<unsigned char> longer(sound.begin(), sound.end());
    // Grows past the encoded size, and the loop below also overwrites the two zero bytes at 160
    // and 161, so neither they nor the length beyond 160 may affect the result.
    longer.resize(300);
    for (std::size_t i = 160; i < longer.size(); ++i)
        longer[i] = static_cast<unsigned char>(i * 37);
    for (std::size_t size : {std::size_t{160}, std::size_t{161}, std::size_t{162}, std::size_t{255},
                             std::size_t{300}}) {
        const ProgressCodec::Decoded decoded = ProgressCodec::Decode(longer.data(), size);
        ASSERT_EQ(decoded.verdict, Verdict::Sound) << size;
        ExpectValues(decoded.values, values);
    }
}

TEST(ProgressCodec, OutOfRangeSlotsReadBackAsTheFormatSays) {
    // Plain blocks made by hand: only the named slots differ from a fresh
    // file, and the check bytes are made to match.
    struct Case {
        int slot;
        unsigned char value;
        int reserved;  // what is read back
        int cleared;
        int best0;
        const char* name;
    };
    // Slots 0 and 1 are read modulo 16, and a result of 10 or more counts as 0: 0x15 is 21 and
    // reads 5, 0x1A is 26, leaves 10 and reads 0. Tens are not reduced that way. 200 modulo 16 is
    // 8, yet it reads as no score and not as 80.
    const Case cases[] = {
        {0, 7, 7, 0, -1, "reserved digit kept"},
        {0, 0x1A, 0, 0, -1, "reserved 10 after mod 16 reads 0"},
        {1, 9, 0, 9, -1, "cleared 9"},
        {1, 10, 0, 0, -1, "cleared 10 reads 0"},
        {1, 15, 0, 0, -1, "cleared 15 reads 0"},
        {1, 0x15, 0, 5, -1, "cleared read mod 16"},
        {1, 0xFA, 0, 0, -1, "cleared 250 mod 16 is 10, reads 0"},
        {2, 10, 0, 0, -1, "tens 10: no score"},
        {2, 200, 0, 0, -1, "tens 200: no score"},
        {2, 9, 0, 0, 90, "tens 9 with units 0"},
        {3, 4, 0, 0, -1, "units alone under tens 10: no score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedRandom random;
        ProgressCodec::Plain plain = ProgressCodec::Arrange(MakeValues(0, {}), random);
        // Must come between Arrange and Seal. A change made after Seal would leave the check bytes
        // out of step, and the verdict would be CheckFailed before any slot rule was tried.
        plain[SlotPositions[c.slot]] = c.value;
        const ProgressCodec::Decoded decoded = DecodeAll(ProgressCodec::Seal(plain));
        ASSERT_EQ(decoded.verdict, Verdict::Sound);
        EXPECT_EQ(decoded.values.record.reserved, c.reserved);
        EXPECT_EQ(decoded.values.record.clearedLevels, c.cleared);
        EXPECT_EQ(decoded.values.best[0], c.best0);
        for (int i = 1; i < 5; ++i) EXPECT_EQ(decoded.values.best[i], -1);
    }
}

TEST(ProgressCodec, UnitsOf10OrMoreCountAs0) {
    struct Case {
        unsigned char tens, units;
        int best;
    };
    // A bad units digit costs only the units, so 4 and 255 still give 40, whereas a bad tens digit
    // loses the whole score. The last two cases are ordinary digits for comparison.
    const Case cases[] = {{4, 10, 40}, {4, 255, 40}, {0, 12, 0}, {9, 9, 99}, {0, 0, 0}};
    for (const Case& c : cases) {
        test::ScriptedRandom random;
        ProgressCodec::Plain plain = ProgressCodec::Arrange(MakeValues(0, {}), random);
        for (int level = 0; level < 5; ++level) {
            plain[SlotPositions[2 + 2 * level]] = c.tens;
            plain[SlotPositions[3 + 2 * level]] = c.units;
        }
        const ProgressCodec::Decoded decoded = DecodeAll(ProgressCodec::Seal(plain));
        ASSERT_EQ(decoded.verdict, Verdict::Sound);
        for (int level = 0; level < 5; ++level)
            EXPECT_EQ(decoded.values.best[level], c.best)
                << int{c.tens} << " " << int{c.units} << " level " << level;
    }
}

TEST(ProgressCodec, ReservedSlotsAndDerivedBytesAreNotRead) {
    test::ScriptedRandom random;
    const Values values = MakeValues(3, {12, 34, -1, 56, 78});
    ProgressCodec::Plain plain = ProgressCodec::Arrange(values, random);
    for (int s = 12; s < SlotCount; ++s) plain[SlotPositions[s]] = 0xEE;
    // These values no longer follow from the slots, but Seal makes the checks over them as they
    // stand. The Sound verdict shows that Decode does not work the sums out again.
    for (const auto& d : DerivedBytes) plain[d[0]] = 0x11;
    const ProgressCodec::Decoded decoded = DecodeAll(ProgressCodec::Seal(plain));
    ASSERT_EQ(decoded.verdict, Verdict::Sound);
    ExpectValues(decoded.values, values);
}

}  // namespace
}  // namespace kopa
