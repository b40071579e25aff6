#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "progress/progress_codec.h"
#include "progress/record_io.h"

namespace kopa {

class ProgressFolder;

// The record a save is about to write over, kept in a hidden file beside the
// progress file (".brb.dat.kopa-backup") until the new record is on the
// disk. A save that is cut short while it writes leaves the file torn and
// this backup sound, and loading takes the backup when the file fails its
// check.
//
// The backup holds the record it protects, the record written over it and
// the file's bytes as they were before (the old record itself, or a record
// torn before, which the old one in this backup restores), and is taken
// only for a file torn between them: every one of the file's first 162
// bytes is one of theirs at its place. That proof
// needs no inode number, so it holds when a remount or a file system that
// numbers its files anew (vfat, exFAT) or a copy of the file gives it
// another; and a leftover backup is never taken for a file emptied,
// damaged, or written since (a later save writes a record of fresh filler).
//
// Only a regular file of the player's (or of the record's owner) with no
// other name is ever read, written or removed as a backup. Where another
// user's file takes the name, the save takes the next of a few names of its
// own; where every one is taken, it writes without a backup and says so.
class ProgressBackup {
  public:
    static constexpr const char* Suffix = ".kopa-backup";
    static constexpr int NameCount = 4;

    // The backups of the record owned by `recordOwner` in `folder`.
    ProgressBackup(const ProgressFolder& folder, uid_t recordOwner);

    // The sound record a backup holds for a file whose head is `head`, if
    // the file is torn between the bytes that backup knows.
    std::optional<ProgressCodec::Bytes> Read(const RecordIo::Head& head) const;

    enum class Made {
        Made,
        NotMade,  // a folder the player may not write in, a full disk, a name too long
        NoName,   // other users' files take every name
    };
    // Makes the backup of the sound record `old`, about to be written over
    // by `written` where the file holds `prior` (its first 162 bytes), durably:
    // a file of its own, made here, under a name free of any other; then the
    // player's other backups go. Where it cannot be made, nothing is left of
    // it.
    Made Make(const ProgressCodec::Bytes& old, const ProgressCodec::Bytes& written,
              const ProgressCodec::Bytes& prior) const;
    // Removes every backup of the player's.
    void Remove() const;

    // Backup name `k` (0 to NameCount - 1) beside the file named `base`.
    static std::string NameFor(const std::string& base, int k = 0);

  private:
    const ProgressFolder& folder;
    uid_t owner;
    std::string base;
};

}  // namespace kopa
