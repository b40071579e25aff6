#pragma once

#include <string>
#include <system_error>

#include "gfx/random_source.h"
#include "progress/progress_codec.h"

namespace kopa {

// The player's progress in brb.dat: the levels cleared and the best score of
// each level, kept between runs (the bytes are ProgressCodec's).
//
// Only a regular file is ever read or written, and never with a call that can
// wait: anything else at the name (a FIFO, a device, a socket, a directory)
// counts as unreadable and makes a save fail. A symbolic link is followed to
// its final target, which is where the file is written, even when the target
// does not exist yet. Several running copies of the game may save to one file:
// each save holds a lock on the file's folder from its first look at the file
// to the rename, and writes what the file held merged with its own values, so
// no save lowers the levels cleared or a best score that the file held.
class ProgressFile {
  public:
    // What became of a save: `error` is empty when it succeeded; otherwise it
    // says why it failed and `path` is the file as it was named.
    struct SaveResult {
        std::string path;
        std::error_code error;
        bool ok() const { return !error; }
    };
    enum class LoadResult {
        Applied,        // the file was sound and its values were handed back
        WroteDefaults,  // there was no file, or an empty one: the values in memory were saved
        Ignored,        // the file is short, damaged or unreadable: left as it is, nothing applied
        SaveFailed,     // there was no usable file and writing one failed
    };

    // Writes `values` (the levels cleared and the best scores), merged with
    // those of the file if it is sound, to `path`, drawing fresh filler from
    // `random`. The new contents go to a temporary file beside the file that
    // then replaces it in one step, keeping whatever the old file held after
    // its 162nd byte; on any failure the old file is left exactly as it was.
    // Where no temporary file can be made beside it (a folder the player may
    // not write in), or the old file cannot be read, or what it holds after
    // its 162nd byte is large, the 162 bytes are written over the start of the
    // file instead, as long as the file itself may be written. Temporary files
    // that killed saves left behind are removed before and after.
    static SaveResult Save(const ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path);
    // Reads `path` into `values` if it is sound. Only a missing or empty file
    // is written anew, with `values` as they are (the values in memory); a
    // file that is there but cannot be read counts as damaged and is left
    // alone, and so are `values`. Removes what killed saves left behind.
    static LoadResult Load(ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path);

    // The final target of `path`, following symbolic links, even one whose
    // target does not exist; `path` itself if it is no link.
    static std::string FinalTarget(const std::string& path, std::error_code& error);
    // Whether `name` is the name of a temporary file that a save of the file
    // named `base` (no folder) makes beside it.
    static bool IsTemporaryName(const std::string& name, const std::string& base);
    // The values a save writes over a file that holds `held`: the larger
    // count of levels cleared and each level's better best score.
    static ProgressCodec::Values Merge(const ProgressCodec::Values& ours,
                                       const ProgressCodec::Values& held);
};

}  // namespace kopa
