#pragma once

#include <string>
#include <system_error>

#include "gfx/random_source.h"
#include "progress/progress_codec.h"

namespace kopa {

// The player's progress in brb.dat: the levels cleared and the best score of
// each level, kept between runs (the bytes are ProgressCodec's).
//
// What a save keeps, and how:
// - An existing file is written over in place: its first 162 bytes, synced,
//   and nothing else. It stays the same file, with its inode, owner, group,
//   mode, ACLs, extended attributes and other hard links, and whatever it
//   holds after its 162nd byte at the moment of writing (also what another
//   program appends meanwhile). It needs no new space on the disk.
// - The name is opened as any program would open it: the system follows the
//   links, with its own protections (links of other users in sticky
//   folders), loops and name lengths. Only a regular file is ever opened,
//   never in a way that can wait; anything else at the name makes a save
//   fail and a load ignore it. A file the player may not write fails the
//   save and stays as it is.
// - Crash safety: before writing over a sound record, the save keeps it in a
//   backup beside the file (ProgressBackup), synced, and removes the backup
//   once the new record is on the disk. A save killed, failing or cut off by
//   a power cut at any point leaves the old record or the new one: in the
//   file, or, when the file is torn, in the backup, which loading takes when
//   the file fails its check. Where no backup can be made (a folder the
//   player may not write in, a full disk), the record is written by one
//   write within the file's first disk sector.
// - A missing file is made whole beside its name and then given the name,
//   never over a file that appeared meanwhile, so it is there complete or not
//   at all. A link to nothing is written through: its target is made.
// - Several running copies of the player may save to one file: a save locks
//   the file itself (FileLock) from reading what it holds to writing, and
//   writes what it held merged with its own values, so no save lowers the
//   levels cleared or a best score another copy saved. The lock works in any
//   folder, listable or not; no other account may take it against a file
//   only the player may read. Another copy's save under way is waited for
//   (three seconds at most); a shared lock, which whoever may read the file
//   can take, a quarter of a second. Then the save goes on, merged as ever.
// - Temporary files that killed saves left are removed at start-up and
//   before each save, where the folder can be listed: only regular files of
//   the player's with exactly that name that no save holds.
class ProgressFile {
  public:
    // What became of a save.
    // - Saved: the values are in the file, merged with what it held.
    // - Deferred: another running copy holds the lock (a save under way, or
    //   a copy stopped mid-save): nothing was written and nothing waited
    //   long; the caller keeps the values and saves again later (a
    //   ProgressSaver does). `error` is ProgressError::AnotherCopySaving.
    // - Failed: `error` says why; the file is as it was.
    // `path` is the file as it was named. `withoutBackup` tells a save (of
    // any outcome) that found every name of its backup taken by other
    // users' files and so wrote its record without one.
    struct SaveResult {
        enum class Outcome { Saved, Deferred, Failed };
        Outcome outcome = Outcome::Saved;
        std::string path;
        std::error_code error;
        bool withoutBackup = false;

        bool ok() const { return outcome == Outcome::Saved; }
        bool deferred() const { return outcome == Outcome::Deferred; }
        bool failed() const { return outcome == Outcome::Failed; }
    };
    enum class LoadResult {
        Applied,        // the file (or its backup) was sound and its values were handed back
        WroteDefaults,  // there was no file, or an empty one: the values in memory were saved
        Ignored,        // the file is short, damaged or unreadable: left as it is, nothing applied
        SaveFailed,     // there was no usable file and writing one failed
    };

    // Writes `values` (the levels cleared and the best scores), merged with
    // those the file holds if it is sound, to `path`, drawing fresh filler
    // from `random`.
    static SaveResult Save(const ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path);
    // Reads `path` into `values` if it is sound, or else its backup if that
    // is. Only a missing or empty file is written anew, with `values` as they
    // are (the values in memory); a file that is there but cannot be read
    // counts as damaged and is left alone, and so are `values`.
    static LoadResult Load(ProgressCodec::Values& values, RandomSource& random,
                           const std::string& path);

    // Whether `name` is the name of a temporary file that a save of the file
    // named `base` (no folder) makes beside it.
    static bool IsTemporaryName(const std::string& name, const std::string& base);
    // The values a save writes over a file that holds `held`: the larger
    // count of levels cleared and each level's better best score.
    static ProgressCodec::Values Merge(const ProgressCodec::Values& ours,
                                       const ProgressCodec::Values& held);
};

}  // namespace kopa
