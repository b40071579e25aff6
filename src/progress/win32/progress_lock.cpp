// The Win32 side of ProgressLock. Windows has no runtime folder of the
// player's own: the lock is the record's own, held by the handle
// (LockFileEx, FileLock's Win32 side), which only who may open the file can
// take.
#include "progress/progress_lock.h"

#include <cstdio>

namespace kopa {

UniqueFd ProgressLock::RuntimeFolder(uid_t, uid_t&) {
    return {};
}

std::string ProgressLock::FileName(const struct stat& st) {
    char name[64];
    std::snprintf(name, sizeof name, "kopa-%llx-%llx.lock",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return name;
}

ProgressLock::ProgressLock(int record, const struct stat&, FileLock::Kind kind,
                           std::chrono::milliseconds patience) {
    lock.emplace(record, kind, patience);
}

}  // namespace kopa
