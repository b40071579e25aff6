#pragma once

#include <sys/stat.h>

#include "progress/unique_fd.h"

namespace kopa {

// The player's own folder of lock files, where the running copies of the
// game find the lock of a record (ProgressLock): the system's half of it.
// On POSIX it is the runtime folder ($XDG_RUNTIME_DIR); on Windows
// %LOCALAPPDATA%\kopa\, which Windows makes the player's alone.
class LockFolder {
  public:
    // Whether a save also locks the record itself while it writes, beside
    // its lock file. Where locks are mandatory (Windows) any account that
    // may read a file may lock it against every writer, so this costs
    // nothing, and it keeps the saves of two accounts that both write the
    // record from writing at once.
    static const bool SavesLockRecord;

    // The lock file of the record open as `record` (status `st`), made if it
    // is missing, open for writing; none where the record itself is locked
    // (no fit folder, or a record other accounts may write on POSIX).
    static UniqueFd OpenLockFile(int record, const struct stat& st);
    // Whether the file open as `file` (status `fileSt`) is the lock file of
    // the record open as `record` (status `recordSt`); either descriptor may
    // be -1 where the system needs only the status (POSIX).
    static bool IsLockFile(int record, const struct stat& recordSt, int file,
                           const struct stat& fileSt);
};

}  // namespace kopa
