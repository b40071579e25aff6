#pragma once

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>

#include "progress/file_lock.h"
#include "progress/unique_fd.h"

namespace kopa {

// The lock that the player's running copies take turns by at one record.
//
// It is a lock file in the player's own runtime folder ($XDG_RUNTIME_DIR,
// which must be the player's and closed to everyone else), named after the
// record's device and inode, so that every name of the record (hard links
// in two folders, links, the two locations) has the one lock, and a record
// in a folder the player may not write in has one too. The file is checked
// to be a regular file of the folder's owner after it is opened. Where
// there is no such folder, or other accounts may write the record (a file
// shared with a group), the record itself is locked, so that every account
// that writes it takes the one lock.
//
// What another account can and cannot do: for a record only the player may
// write, with the runtime folder, nothing: no other account (root aside) can
// open, plant or lock anything in it, so none can take or block the lock,
// whatever it may do to the record. Otherwise an account that may read the
// record may hold a shared lock on it, which defers the player's saves while
// it is held (they are kept in memory and written once it goes; nothing is
// lowered), and can never make a save write while another one of the
// player's is under way. Root run without the player's runtime folder (sudo
// without -E) locks the record, and so does not wait for the player's
// copies that use the lock file.
class ProgressLock {
  public:
    // Locks the record open as `record` whose status is `st`.
    ProgressLock(int record, const struct stat& st, FileLock::Kind kind,
                 std::chrono::milliseconds patience);

    FileLock::State Got() const { return lock->Got(); }
    // Held, or there are no locks to have (the web page's memory).
    bool MayWrite() const { return Got() != FileLock::State::Busy; }

    // The lock file's name in the runtime folder for the record of status
    // `st` ("kopa-DEVICE-INODE.lock", in hexadecimal).
    static std::string FileName(const struct stat& st);
    // The runtime folder to use for a record owned by `recordOwner`, open,
    // with its owner in `owner`; none where there is none fit.
    static UniqueFd RuntimeFolder(uid_t recordOwner, uid_t& owner);

  private:
    UniqueFd file;
    std::optional<FileLock> lock;
};

}  // namespace kopa
