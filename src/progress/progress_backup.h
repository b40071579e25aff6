#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "progress/progress_codec.h"

namespace kopa {

class ProgressFolder;

// The record a save is about to write over, kept in a hidden file beside the
// progress file (".brb.dat.kopa-backup") until the new record is on the
// disk. A save that is cut short while it writes leaves the file torn and
// this backup sound, and loading takes the backup when the file fails its
// check. It holds the file's first 162 bytes as they were, then the file's
// inode number (eight bytes, least significant first), so that it is taken
// only for the file it was made for. Only a regular file of the player's
// with no other name is ever read, written or removed as a backup.
class ProgressBackup {
  public:
    static constexpr const char* Suffix = ".kopa-backup";

    explicit ProgressBackup(const ProgressFolder& folder);

    // The values the backup holds for the file with inode `inode`, if it
    // holds a sound record for it.
    std::optional<ProgressCodec::Values> Read(ino_t inode) const;
    // Makes the backup of `record` (the file's first 162 bytes) for the
    // file with inode `inode`, durably. Where it cannot be made (a folder the
    // player may not write in, a full disk, a name too long, a file of
    // another's at its name), nothing is left of it.
    void Make(const ProgressCodec::Bytes& record, ino_t inode) const;
    // Removes the backup, if it is a regular file of the player's.
    void Remove() const;

    // The backup's name beside the file named `base`.
    static std::string NameFor(const std::string& base);

  private:
    const ProgressFolder& folder;
    std::string name;
};

}  // namespace kopa
