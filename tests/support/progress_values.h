#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "progress/progress_codec.h"
#include "support/bytes.h"
#include "support/scripted_random.h"

namespace kopa::test {

// Progress with `cleared` levels cleared and the first best scores as given
// (the others none).
inline ProgressCodec::Values MakeValues(int cleared, std::initializer_list<int> best) {
    ProgressCodec::Values values;
    values.record.clearedLevels = cleared;
    int i = 0;
    for (int score : best) values.best[i++] = score;
    return values;
}

// Whether two sets of values hold the same levels cleared and best scores.
inline bool SameValues(const ProgressCodec::Values& a, const ProgressCodec::Values& b) {
    return a.record.clearedLevels == b.record.clearedLevels && a.best == b.best;
}

// A sound file of `values` with `tail` bytes of a pattern after its 162.
inline Bytes SoundFile(const ProgressCodec::Values& values, std::size_t tail = 0) {
    ScriptedRandom random;
    random.fallback = 4242;
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, random);
    Bytes file(bytes.begin(), bytes.end());
    for (std::size_t i = 0; i < tail; ++i)
        file.push_back(static_cast<unsigned char>(0xA0 + i * 13));
    return file;
}

// What a save's backup holds for a file it tore between `old` and
// `written`: a tag, the record written over, the record being written and
// the file's bytes before (here the old record again).
inline Bytes BackupOf(const Bytes& old, const Bytes& written) {
    const std::string tag = "KOPA-BK2";
    Bytes backup(tag.begin(), tag.end());
    for (const Bytes* part : {&old, &written, &old})
        backup.insert(backup.end(), part->begin(), part->begin() + 162);
    return backup;
}

}  // namespace kopa::test
