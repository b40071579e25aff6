#include "progress/lock_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "progress/progress_lock.h"

namespace kopa {

namespace {

// The runtime folder to use for a record owned by `recordOwner`, open, with
// its owner in `owner`; none where there is none fit.
UniqueFd RuntimeFolder(uid_t recordOwner, uid_t& owner) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return {};
    UniqueFd folder(::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!folder || ::fstat(folder.Get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        (st.st_mode & 077) != 0)
        return {};
    // The player's own; for root (sudo keeps the player's environment), the
    // record owner's, so that root's copy and the player's share the lock.
    const uid_t me = ::geteuid();
    if (st.st_uid != me && !(me == 0 && st.st_uid == recordOwner)) return {};
    owner = st.st_uid;
    return folder;
}

std::string FileName(const struct stat& st) {
    return ProgressLock::FileName(static_cast<unsigned long long>(st.st_dev),
                                  static_cast<unsigned long long>(st.st_ino));
}

}  // namespace

// Advisory locks: a record that other accounts may write is locked itself.
const bool LockFolder::SavesLockRecord = false;

UniqueFd LockFolder::OpenLockFile(int, const struct stat& st) {
    // A record that other accounts may write is shared: whoever writes it
    // locks the record itself, the one lock they all can reach.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return {};
    uid_t owner = 0;
    const UniqueFd folder = RuntimeFolder(st.st_uid, owner);
    if (!folder) return {};
    UniqueFd file(::openat(folder.Get(), FileName(st).c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           0600));
    struct stat own {};
    if (file && ::fstat(file.Get(), &own) == 0 && own.st_uid == 0 && owner != 0 && ::geteuid() == 0)
        // Made by root in the player's folder: the player's, as if the
        // player had made it.
        if (::fchown(file.Get(), owner, static_cast<gid_t>(-1)) == 0) own.st_uid = owner;
    if (!file || !S_ISREG(own.st_mode) || own.st_uid != owner) return {};
    return file;
}

bool LockFolder::IsLockFile(int, const struct stat& recordSt, int, const struct stat& fileSt) {
    uid_t owner = 0;
    const UniqueFd runtime = RuntimeFolder(recordSt.st_uid, owner);
    struct stat lock {};
    return runtime &&
           ::fstatat(runtime.Get(), FileName(recordSt).c_str(), &lock, AT_SYMLINK_NOFOLLOW) == 0 &&
           lock.st_dev == fileSt.st_dev && lock.st_ino == fileSt.st_ino;
}

}  // namespace kopa
