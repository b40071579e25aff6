// The memory side of ProgressLock: there is no runtime folder nor any lock
// file in memory; the record's own lock is the one there is (none, which
// lets every save go on).
#include "progress/progress_lock.h"

#include <string>

namespace kopa {

UniqueFd ProgressLock::RuntimeFolder(uid_t, uid_t&) {
    return {};
}

std::string ProgressLock::FileName(const struct stat& st) {
    return "kopa-memory-" + std::to_string(st.st_ino) + ".lock";
}

ProgressLock::ProgressLock(int record, const struct stat&, FileLock::Kind kind,
                           std::chrono::milliseconds patience) {
    lock.emplace(record, kind, patience);
}

}  // namespace kopa
