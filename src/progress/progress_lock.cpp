#include "progress/progress_lock.h"

#include <cstdio>

#include "progress/lock_folder.h"

namespace kopa {

std::string ProgressLock::FileName(unsigned long long volume, unsigned long long index) {
    char name[64];
    std::snprintf(name, sizeof name, "kopa-%llx-%llx.lock", volume, index);
    return name;
}

ProgressLock::ProgressLock(int record, const struct stat& st, FileLock::Kind kind,
                           std::chrono::milliseconds patience)
    : file(LockFolder::OpenLockFile(record, st)) {
    // A lock file is always open for writing; the record as the caller has
    // it, which is for writing for an exclusive lock.
    lock.emplace(file ? file.Get() : record, file ? FileLock::Kind::Exclusive : kind, patience);
    if (file && kind == FileLock::Kind::Exclusive && lock->Held() && LockFolder::SavesLockRecord)
        recordLock.emplace(record, FileLock::Kind::Exclusive, patience);
}

FileLock::State ProgressLock::Got() const {
    if (recordLock && recordLock->Got() == FileLock::State::Busy) return FileLock::State::Busy;
    return lock->Got();
}

}  // namespace kopa
