#pragma once

#include <string>

#include "gfx/random_source.h"
#include "progress/progress_codec.h"

namespace kopa {

// The player's progress in brb.dat: the levels cleared and the best score of
// each level, kept between runs (the bytes are ProgressCodec's).
class ProgressFile {
  public:
    struct SaveResult {
        bool ok = true;
        std::string message;  // for the player, in UTF-8, naming the file, when !ok
    };
    enum class LoadResult {
        Applied,        // the file was sound and its values were handed back
        WroteDefaults,  // there was no file, or an empty one: the values in memory were saved
        Ignored,        // the file is short, damaged or unreadable: left as it is, nothing applied
        SaveFailed,     // there was no usable file and writing one failed
    };

    // Writes `values` (the levels cleared and the best scores) to `path`,
    // drawing fresh filler from `random`. The new contents go to a
    // temporary file beside it that then replaces the old file in one step,
    // keeping whatever the old file held after its 162nd byte; on any failure
    // the old file is left exactly as it was. A save that succeeds also
    // removes the temporary files that killed saves left behind.
    static SaveResult Save(const ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path);
    // Reads `path` into `values` if it is sound. Only a missing or empty file
    // is written anew, with `values` as they are (the values in memory); a
    // file that is there but cannot be read counts as damaged and is left
    // alone, and so are `values`.
    static LoadResult Load(ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path);
};

}  // namespace kopa
