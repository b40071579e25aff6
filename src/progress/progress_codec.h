#pragma once

#include <array>
#include <cstddef>

#include "gfx/levels.h"
#include "gfx/random_source.h"
#include "progress/progress_record.h"
#include "progress/progress_tables.h"

namespace kopa {

// The bytes of the progress file, without any file: the player's values are
// spread over slots among random filler and derived bytes, closed by four
// check bytes and masked; reading checks the block and takes the values back.
class ProgressCodec {
  public:
    using Plain = std::array<unsigned char, progress::DataSize>;
    using Bytes = std::array<unsigned char, progress::FileSize>;

    // What the file holds: the title screen's progress and the best score of
    // each level, -1 for none. Scores from 0 to 99 are held as they are;
    // higher ones are held as 99.
    struct Values {
        ProgressRecord record;
        PerLevel<int> best = EachLevel(-1);
    };

    enum class Verdict {
        Sound,
        Short,        // fewer than 160 bytes
        CheckFailed,  // a check byte does not match
    };

    struct Decoded {
        Verdict verdict = Verdict::Short;
        Values values;  // only when sound
    };

    // Plain bytes 0 to 155 for the values: the slots, filler drawn afresh
    // from `random` (38 draws, in the table's order) and the derived bytes.
    static Plain Arrange(const Values& values, RandomSource& random);
    // The 162 bytes to write for a plain block: its check bytes added, the
    // 160 bytes masked, then two zero bytes.
    static Bytes Seal(const Plain& plain);
    static Bytes Encode(const Values& values, RandomSource& random) {
        return Seal(Arrange(values, random));
    }
    // Reads the values back from `size` bytes (only the first 160 count). The
    // slots are taken as the file gives them: progress bytes of 10 or more
    // after the modulo count as 0, a tens byte of 10 or more means no score,
    // a units byte of 10 or more counts as 0.
    static Decoded Decode(const unsigned char* bytes, std::size_t size);
    // Check byte k (0 to 3) over the 156 plain bytes at `plain`.
    static unsigned char CheckByte(const unsigned char* plain, int k);
};

}  // namespace kopa
