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
// It is a lock file in the player's own folder of locks (LockFolder: the
// runtime folder $XDG_RUNTIME_DIR on POSIX, which must be the player's and
// closed to everyone else; %LOCALAPPDATA%\kopa\ on Windows), named after
// the record's device and inode (volume serial number and file index on
// Windows), so that every name of the record (hard links in two folders,
// links, the two locations) has the one lock, and a record in a folder the
// player may not write in has one too. The file is checked to be a regular
// file of the folder's owner (a plain file, no link, on Windows) after it is
// opened. Where there is no such folder, or other accounts may write the
// record (a file shared with a group, on POSIX), the record itself is
// locked, so that every account that writes it takes the one lock.
//
// What another account can and cannot do: for a record only the player may
// write, with the folder of locks, nothing to the lock: no other account
// (root or an administrator aside) can open, plant or lock anything in it,
// so none can take or block the lock, whatever it may do to the record.
// Otherwise an account that may read the record may hold a shared lock on
// it, which defers the player's saves while it is held (they are kept in
// memory and written once it goes; nothing is lowered), and can never make a
// save write while another one of the player's is under way. Windows' locks
// are mandatory: there any handle that may read the record may lock it
// against every writer whatever the game does, so a save also locks the
// record while it writes, deferred while it cannot, which keeps two accounts
// that both write it from writing at once. Root run without the player's
// runtime folder (sudo without -E) locks the record, and so does not wait
// for the player's copies that use the lock file.
class ProgressLock {
  public:
    // Locks the record open as `record` whose status is `st`.
    ProgressLock(int record, const struct stat& st, FileLock::Kind kind,
                 std::chrono::milliseconds patience);

    FileLock::State Got() const;
    // Held, or there are no locks to have (the web page's memory).
    bool MayWrite() const { return Got() != FileLock::State::Busy; }

    // The lock file's name for the record on the device or volume `volume`
    // with the inode or file index `index` ("kopa-VOLUME-INDEX.lock", in
    // hexadecimal).
    static std::string FileName(unsigned long long volume, unsigned long long index);

  private:
    UniqueFd file;
    std::optional<FileLock> lock;
    // The record's own, beside the lock file (LockFolder::SavesLockRecord).
    std::optional<FileLock> recordLock;
};

}  // namespace kopa
