// The memory side of LockFolder: the page's memory has no folder of locks
// nor any lock file; the record's own lock is the one there is (none, which
// lets every save go on).
#include "progress/lock_folder.h"

namespace kopa {

const bool LockFolder::SavesLockRecord = false;

UniqueFd LockFolder::OpenLockFile(int, const struct stat&) {
    return {};
}

bool LockFolder::IsLockFile(int, const struct stat&, int, const struct stat&) {
    return false;
}

}  // namespace kopa
