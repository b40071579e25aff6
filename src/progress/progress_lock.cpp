#include "progress/progress_lock.h"

#include <algorithm>
#include <chrono>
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
    const auto start = std::chrono::steady_clock::now();
    // A lock file is always open for writing; the record as the caller has
    // it, which is for writing for an exclusive lock.
    lock.emplace(file ? file.Get() : record, file ? FileLock::Kind::Exclusive : kind, patience);
    if (file && kind == FileLock::Kind::Exclusive && lock->Held() && LockFolder::SavesLockRecord) {
        // Both locks together wait no longer than the patience given.
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        recordLock.emplace(record, FileLock::Kind::Exclusive,
                           std::max(patience - spent, std::chrono::milliseconds(0)));
    }
}

FileLock::State ProgressLock::Got() const {
    if (recordLock && recordLock->Got() == FileLock::State::Busy) return FileLock::State::Busy;
    return lock->Got();
}

}  // namespace kopa
