#include "progress/progress_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kopa {

UniqueFd ProgressLock::RuntimeFolder(uid_t recordOwner, uid_t& owner) {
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

std::string ProgressLock::FileName(const struct stat& st) {
    char name[64];
    std::snprintf(name, sizeof name, "kopa-%llx-%llx.lock",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return name;
}

ProgressLock::ProgressLock(int record, const struct stat& st, FileLock::Kind kind,
                           std::chrono::milliseconds patience) {
    uid_t owner = 0;
    // A record that other accounts may write is shared: whoever writes it
    // locks the record itself, the one lock they all can reach.
    const bool shared = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (const UniqueFd folder = shared ? UniqueFd() : RuntimeFolder(st.st_uid, owner)) {
        const std::string name = FileName(st);
        file = UniqueFd(::openat(folder.Get(), name.c_str(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                 0600));
        struct stat own {};
        if (file && ::fstat(file.Get(), &own) == 0 && own.st_uid == 0 && owner != 0 &&
            ::geteuid() == 0)
            // Made by root in the player's folder: the player's, as if the
            // player had made it.
            if (::fchown(file.Get(), owner, static_cast<gid_t>(-1)) == 0) own.st_uid = owner;
        if (!file || !S_ISREG(own.st_mode) || own.st_uid != owner) file = UniqueFd();
    }
    // A lock file is always open for writing; the record as the caller has
    // it, which is for writing for an exclusive lock.
    lock.emplace(file ? file.Get() : record, file ? FileLock::Kind::Exclusive : kind, patience);
}

}  // namespace kopa
