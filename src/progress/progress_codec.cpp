/*
 * Turns the player's values into the bytes of the progress file and back. Arrange puts the values
 * into slots and scatters these among filler and derived bytes, then Seal adds the check bytes and
 * applies the mask. Decode goes the other way: it unmasks, compares the check bytes and only then
 * reads the slots. Both directions use the same tables and CheckByte, so a change to either makes
 * files already written unreadable.
 */
#include "progress/progress_codec.h"

namespace kopa {

namespace {

using namespace progress;

// Slots 0 and 1: the progress record; 2 + 2i and 3 + 2i: tens and units of
// level i's best score.
constexpr int ReservedSlot = 0;
constexpr int ClearedSlot = 1;
constexpr int TensSlot(int level) {
    return 2 + 2 * level;
}
constexpr int UnitsSlot(int level) {
    return 3 + 2 * level;
}
static_assert(UnitsSlot(LevelCount - 1) < SlotCount, "the file holds a score for each level");
// The levels cleared are held as one digit.
static_assert(LevelCount <= 9, "the file holds the levels cleared as one digit");
// A held score has a tens digit of 9 at most, so 10 cannot be mistaken for one.
constexpr unsigned char NoScoreTens = 10;
constexpr int HighestScore = 99;

unsigned char LowByte(int n) {
    return static_cast<unsigned char>(n & 0xFF);
}

unsigned char MaskByte(int i) {
    return LowByte(FileMask[i]);
}

// A progress slot as it is read back: mod 16, and 0 if that is 10 or more.
int ProgressDigit(unsigned char slot) {
    // For example 7 and 23 both give 7, while 12 gives 0.
    const int n = slot % 16;
    return n >= 10 ? 0 : n;
}

}  // namespace

ProgressCodec::Plain ProgressCodec::Arrange(const Values& values, RandomSource& random) {
    unsigned char slots[SlotCount] = {};
    slots[ReservedSlot] = LowByte(values.record.reserved);
    slots[ClearedSlot] = LowByte(values.record.clearedLevels);
    for (int level = 0; level < LevelCount; ++level) {
        const int score = values.best[level];
        if (score < 0) {
            slots[TensSlot(level)] = NoScoreTens;
            slots[UnitsSlot(level)] = 0;
        } else {
            // A score of 123 is held as 99, and 7 as tens 0 and units 7.
            const int held = score > HighestScore ? HighestScore : score;
            slots[TensSlot(level)] = LowByte(held / 10);
            slots[UnitsSlot(level)] = LowByte(held % 10);
        }
    }

    Plain plain{};
    for (int s = 0; s < SlotCount; ++s) plain[SlotPositions[s]] = slots[s];
    for (int j = 0; j < FillerCount; ++j) plain[FillerPositions[j]] = LowByte(random.Next());
    for (const auto& derived : DerivedBytes) {
        // Each entry gives the target position, a constant and three slot numbers (not positions).
        // The sum wraps at 256: a constant of 250 with slots 3, 4 and 5 makes 262, stored as 6.
        const int sum = derived[1] + slots[derived[2]] + slots[derived[3]] + slots[derived[4]];
        plain[derived[0]] = LowByte(sum);
    }
    return plain;
}

ProgressCodec::Bytes ProgressCodec::Seal(const Plain& plain) {
    Bytes bytes{};
    for (int i = 0; i < DataSize; ++i) bytes[i] = plain[i];
    for (int k = 0; k < CheckCount; ++k) bytes[DataSize + k] = CheckByte(plain.data(), k);
    // Masking comes last because the check bytes are taken over plain bytes; XOR with the same
    // mask in Decode undoes it.
    for (int i = 0; i < BlockSize; ++i) bytes[i] ^= MaskByte(i);
    return bytes;
}

unsigned char ProgressCodec::CheckByte(const unsigned char* plain, int k) {
    // Every weight is below 256, so the sum stays far inside 32 bits.
    unsigned sum = 0;
    for (int i = 0; i < DataSize; ++i) sum += plain[i] * static_cast<unsigned>(CheckWeights[k][i]);
    return static_cast<unsigned char>(sum % 256);
}

ProgressCodec::Decoded ProgressCodec::Decode(const unsigned char* bytes, std::size_t size) {
    Decoded decoded;
    if (size < static_cast<std::size_t>(BlockSize)) {
        decoded.verdict = Verdict::Short;
        return decoded;
    }
    unsigned char plain[BlockSize];
    for (int i = 0; i < BlockSize; ++i) plain[i] = bytes[i] ^ MaskByte(i);
    for (int k = 0; k < CheckCount; ++k) {
        if (plain[DataSize + k] != CheckByte(plain, k)) {
            // The values keep their defaults here, so no slot of a damaged block gets out.
            decoded.verdict = Verdict::CheckFailed;
            return decoded;
        }
    }

    auto slot = [&plain](int s) { return plain[SlotPositions[s]]; };
    decoded.verdict = Verdict::Sound;
    decoded.values.record.reserved = ProgressDigit(slot(ReservedSlot));
    decoded.values.record.clearedLevels = ProgressDigit(slot(ClearedSlot));
    for (int level = 0; level < LevelCount; ++level) {
        const int tens = slot(TensSlot(level));
        const int units = slot(UnitsSlot(level));
        // Tens 4 and units 7 give 47, tens 4 and units 12 give 40, and tens 10 gives -1.
        decoded.values.best[level] = tens >= 10 ? -1 : 10 * tens + (units >= 10 ? 0 : units);
    }
    return decoded;
}

}  // namespace kopa
