/*
 * Compares progress records from elsewhere with the file's own bytes and writes the outcome. The
 * decisions rest on Covers, which tells whether one set of values would gain nothing from another.
 * Check and Plan only judge, while TakeStored and TakePicked read the file again when they write,
 * since it may have changed in between. Whole files go through Replace, mixed values through
 * ProgressFile::Save.
 */
#include "progress/progress_exchange.h"

#include <algorithm>
#include <iterator>

#include "progress/progress_file.h"

namespace kopa {

namespace {

ProgressCodec::Decoded DecodeBytes(std::span<const unsigned char> bytes) {
    return ProgressCodec::Decode(bytes.data(), bytes.size());
}

}  // namespace

bool ProgressExchange::Covers(const ProgressCodec::Values& ours,
                              const ProgressCodec::Values& other) {
    // Merge takes the larger of each value, so the result equals ours exactly when nothing in
    // other is higher. With 5 levels cleared here and 6 there, the merge says 6 and the answer is
    // false, however good our scores are.
    const ProgressCodec::Values merged = ProgressFile::Merge(ours, other);
    return merged.record.clearedLevels == ours.record.clearedLevels &&
           std::equal(std::begin(merged.best), std::end(merged.best), std::begin(ours.best));
}

ProgressExchange::FileCheck ProgressExchange::Check(std::span<const unsigned char> file,
                                                    std::span<const unsigned char> held) {
    const ProgressCodec::Decoded picked = DecodeBytes(file);
    if (picked.verdict == ProgressCodec::Verdict::Short) return FileCheck::Short;
    if (picked.verdict != ProgressCodec::Verdict::Sound) return FileCheck::Damaged;
    const ProgressCodec::Decoded ours = DecodeBytes(held);
    // A held file that is missing or damaged has nothing to lose, so any sound pick passes.
    // Otherwise one worse value is enough for Lower: a best of 50 against a held 70, even if all
    // the rest is better.
    if (ours.verdict == ProgressCodec::Verdict::Sound && !Covers(picked.values, ours.values))
        return FileCheck::Lower;
    return FileCheck::Sound;
}

ProgressExchange::PickPlan ProgressExchange::Plan(std::span<const unsigned char> file,
                                                  std::span<const unsigned char> held,
                                                  bool gameUnderWay) {
    PickPlan plan;
    plan.check = Check(file, held);
    plan.refuse = plan.check == FileCheck::Short || plan.check == FileCheck::Damaged;
    plan.askLower = plan.check == FileCheck::Lower;
    // Independent of askLower: a lower file picked during a game raises both questions.
    plan.askEndGame = !plan.refuse && gameUnderWay;
    return plan;
}

ProgressExchange::Taken ProgressExchange::TakeStored(std::span<const unsigned char> stored,
                                                     const std::string& path,
                                                     RandomSource& filler) {
    const ProgressCodec::Decoded theirs = DecodeBytes(stored);
    if (theirs.verdict != ProgressCodec::Verdict::Sound) return Taken::Unchanged;
    const std::vector<unsigned char> held = Read(path);
    const ProgressCodec::Decoded ours = DecodeBytes(held);
    // This test comes before the opposite one, so records with equal values but different bytes
    // still end with the stored bytes in the file. A damaged or missing file is replaced too.
    if (ours.verdict != ProgressCodec::Verdict::Sound || Covers(theirs.values, ours.values)) {
        // Theirs holds all that ours does: it becomes the file byte for
        // byte, with whatever it keeps after the record.
        if (std::equal(stored.begin(), stored.end(), held.begin(), held.end()))
            return Taken::Unchanged;
        return Replace(path, stored) ? Taken::Replaced : Taken::Failed;
    }
    if (Covers(ours.values, theirs.values)) return Taken::Unchanged;
    // Each holds something the other does not: the save merges them.
    return ProgressFile::Save(theirs.values, filler, path).ok() ? Taken::Merged : Taken::Failed;
}

bool ProgressExchange::HoldsMore(std::span<const unsigned char> held,
                                 std::span<const unsigned char> stored) {
    const ProgressCodec::Decoded ours = DecodeBytes(held);
    const ProgressCodec::Decoded theirs = DecodeBytes(stored);
    return ours.verdict == ProgressCodec::Verdict::Sound &&
           theirs.verdict == ProgressCodec::Verdict::Sound && !Covers(theirs.values, ours.values);
}

namespace {

// The picked values, raised wherever `held` holds more than `asked` did.
ProgressCodec::Values KeptOver(const ProgressCodec::Values& picked,
                               const ProgressCodec::Values& asked,
                               const ProgressCodec::Values& held) {
    // A value counts as gained only if it rose after the player was asked. With a best of 70 when
    // asked and 50 picked, a file still at 70 gives 50, as agreed; one now at 90 gives 90.
    ProgressCodec::Values kept = picked;
    if (held.record.clearedLevels > asked.record.clearedLevels)
        kept.record.clearedLevels =
            std::max(picked.record.clearedLevels, held.record.clearedLevels);
    for (int level = 0; level < LevelCount; ++level) {
        if (held.best[level] > asked.best[level])
            kept.best[level] = std::max(picked.best[level], held.best[level]);
    }
    return kept;
}

}  // namespace

bool ProgressExchange::TakePicked(std::span<const unsigned char> picked,
                                  std::span<const unsigned char> asked, const std::string& path,
                                  RandomSource& filler) {
    const ProgressCodec::Decoded file = DecodeBytes(picked);
    if (file.verdict != ProgressCodec::Verdict::Sound) return false;
    const ProgressCodec::Decoded before = DecodeBytes(asked);
    // Has to be read before Replace, which removes the file and with it any gain made since the
    // question.
    const std::vector<unsigned char> now = Read(path);
    const ProgressCodec::Decoded held = DecodeBytes(now);
    if (!Replace(path, picked)) return false;
    // Without two sound records there is no gain to measure, so the picked file stands as written.
    if (before.verdict != ProgressCodec::Verdict::Sound ||
        held.verdict != ProgressCodec::Verdict::Sound)
        return true;
    const ProgressCodec::Values kept = KeptOver(file.values, before.values, held.values);
    // kept starts as the picked values and is only ever raised, so this fails just when something
    // was gained.
    if (Covers(file.values, kept)) return true;
    // The save merges what arrived into the picked file.
    return ProgressFile::Save(kept, filler, path).ok();
}

std::vector<unsigned char> ProgressExchange::Export(std::span<const unsigned char> held,
                                                    const ProgressCodec::Values& inMemory,
                                                    RandomSource& random) {
    // Sound bytes are handed out whole, including what follows the record; only otherwise is a new
    // record encoded.
    if (DecodeBytes(held).verdict == ProgressCodec::Verdict::Sound)
        return {held.begin(), held.end()};
    const ProgressCodec::Bytes fresh = ProgressCodec::Encode(inMemory, random);
    return {fresh.begin(), fresh.end()};
}

}  // namespace kopa
