#pragma once

#include <string>

#include "gfx/random_source.h"

namespace kopa {

class TitleScene;
class RecordsScene;

// The player's progress in brb.dat: the levels cleared and the best score of
// each level, kept between runs (the bytes are ProgressCodec's).
class ProgressFile {
  public:
    struct SaveResult {
        bool ok = true;
        std::string message;  // for the player, in UTF-8, naming the file, when !ok
    };
    enum class LoadResult {
        Applied,        // the file was sound and its values are now in the scenes
        WroteDefaults,  // there was no file, or an empty one: the values in memory were saved
        Ignored,        // the file is short, damaged or unreadable: left as it is, nothing applied
        SaveFailed,     // there was no usable file and writing one failed
    };

    // Writes the title screen's progress and the records screen's best scores
    // to `path`, drawing fresh filler from `random`. The new contents go to a
    // temporary file beside it that then replaces the old file in one step,
    // keeping whatever the old file held after its 162nd byte; on any failure
    // the old file is left exactly as it was. A save that succeeds also
    // removes the temporary files that killed saves left behind.
    static SaveResult Save(const TitleScene& title, const RecordsScene& records,
                           RandomSource& random, const std::string& path);
    // Reads `path` into the two screens if it is sound. Only a missing or empty
    // file is written anew (with the values in memory); a file that is there
    // but cannot be read counts as damaged and is left alone.
    static LoadResult Load(TitleScene& title, RecordsScene& records, RandomSource& random,
                           const std::string& path);
};

}  // namespace kopa
