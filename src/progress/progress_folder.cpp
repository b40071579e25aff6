/*
 * Finds the folder and final name behind a path, then does its file work relative to one open
 * folder descriptor, so a folder renamed or swapped later cannot redirect it. The other members
 * rely on the constructor having reported no error. Create writes a locked temporary file and
 * renames it into place; RemoveLeftovers tries the same lock to tell a dead save's file from a
 * live one.
 */
#include "progress/progress_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "progress/record_io.h"

namespace kopa {

namespace {

#ifdef O_PATH
// O_PATH asks for no read permission on the folder, but such a descriptor can be neither listed
// nor synced, which is why Listing opens a second one.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

// Accepts the player's files and those of the user `also`; with oneName, a file with further hard
// links is turned down.
bool IsOwn(const struct stat& st, bool oneName, uid_t also) {
    return S_ISREG(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == also) &&
           (!oneName || st.st_nlink == 1);
}

// Forty links are followed and a forty-first gives ELOOP, which also ends a link that leads to
// itself.
constexpr int MostLinks = 40;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Gives `from` the name `to` in `folder` unless something has that name.
int RenameNoReplace(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    // These errors mean the call or its flag is not supported, so the next way is tried. Any
    // other, EEXIST above all, is the answer itself.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
#endif
    // A second name, then the first one gone: also never over another file.
    if (::linkat(folder, from, folder, to, 0) == 0) {
        ::unlinkat(folder, from, 0);
        return 0;
    }
    // linkat fails with EEXIST when the name is taken, and that returns here.
    if (errno != EPERM && errno != ENOSYS && errno != ENOTSUP && errno != EMLINK) return -1;
    // A file system without either: one writer only.
    if (::faccessat(folder, to, F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(folder, from, folder, to);
}

}  // namespace

std::string ProgressFolder::Resolve(const std::string& given, std::error_code& error) {
    error.clear();
    std::string path = given;
    bool foreign = false;
    uid_t linkOwner = 0;
    for (int links = 0;; ++links) {
        struct stat st {};
        // A missing file is no error here: the path reached so far is returned, so a link to
        // nothing yields its target's name for Create.
        if (::lstat(path.c_str(), &st) != 0) break;  // to be made, or failing when opened
        if (!S_ISLNK(st.st_mode)) {
            if (foreign && st.st_uid != linkOwner) error = {EACCES, std::generic_category()};
            break;
        }
        if (links == MostLinks) {
            error = {ELOOP, std::generic_category()};
            break;
        }
        // Another user's link leads only to what is that user's.
        if (foreign && st.st_uid != linkOwner) {
            error = {EACCES, std::generic_category()};
            break;
        }
        // Once set, foreign stays set: after a link of user 1001, every further link and the final
        // file must belong to 1001, and even the player's own are refused. Links of root count as
        // foreign to an ordinary player.
        if (st.st_uid != ::geteuid()) {
            foreign = true;
            linkOwner = st.st_uid;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        // readlink cuts a long target without an error, so a completely filled buffer may hold
        // only part of it and is refused.
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            error = {n < 0 ? errno : ENAMETOOLONG, std::generic_category()};
            break;
        }
        target.resize(static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        // A relative target counts from the link's own folder: "save/brb.dat" leading to
        // "../old.dat" becomes "save/../old.dat".
        path = target.front() == '/' || slash == std::string::npos
                   ? target
                   : path.substr(0, slash + 1) + target;
    }
    return path;
}

ProgressFolder::ProgressFolder(const std::string& named, std::error_code& error) {
    const std::string path = Resolve(named, error);
    if (error) return;
    const std::size_t slash = path.rfind('/');
    // The slash stays with the folder, so "/brb.dat" gives "/" and not an empty name; a bare
    // "brb.dat" gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
    error.clear();
    if (base.empty() || base == "." || base == "..") {
        error = {EISDIR, std::generic_category()};
        return;
    }
    fd = UniqueFd(::open(folder.c_str(), FolderFlags));
    if (!fd || ::fstat(fd.Get(), &self) != 0) error = LastErrno();
}

UniqueFd ProgressFolder::Open(int flags, std::error_code& error, struct stat* st) const {
    // Resolve has already followed the links, so a link found at the name now was put there since
    // and is not followed.
    return UniqueFd::OpenRegularAt(fd.Get(), base.c_str(), flags | O_NOFOLLOW, error, st);
}

void ProgressFolder::GiveToOwner(int file) const {
    if (::geteuid() == 0 && self.st_uid != 0) {
        // Should it fail, the file stays root's, which the owner can still
        // remove from the folder, being its owner.
        [[maybe_unused]] const int given = ::fchown(file, self.st_uid, self.st_gid);
    }
}

void ProgressFolder::GiveTo(int file, uid_t owner) const {
    if (::geteuid() == 0 && owner != 0) {
        // A group of -1 leaves the file's group as it is.
        [[maybe_unused]] const int given = ::fchown(file, owner, static_cast<gid_t>(-1));
    }
}

bool ProgressFolder::Holds(const std::string& name, const struct stat& st) const {
    struct stat entry {};
    // Device and inode together identify a file, so another hard link to it matches too.
    return ::fstatat(fd.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           entry.st_dev == st.st_dev && entry.st_ino == st.st_ino;
}

std::error_code ProgressFolder::Create(const unsigned char* bytes, std::size_t size) const {
    UniqueFd temporary;
    std::string name;
    for (int attempt = 0; attempt < 100 && !temporary; ++attempt) {
        name = NewTemporaryName(base);
        temporary =
            UniqueFd(::openat(fd.Get(), name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        // Only a taken name is worth another try; a full disk or a read-only folder would fail the
        // same way each time.
        if (!temporary && errno != EEXIST) return LastErrno();
    }
    if (!temporary) return LastErrno();
    // Locked as this save's until it is closed, so that no other save takes
    // it for a leftover.
    ::flock(temporary.Get(), LOCK_EX | LOCK_NB);
    GiveToOwner(temporary.Get());
    // The bytes must be on the disk before the rename, or a power cut could leave the real name on
    // an incomplete file.
    std::error_code error = RecordIo::WriteDurably(temporary.Get(), bytes, size);
    // A name taken meanwhile comes back as EEXIST, on which SaveIn opens the other copy's file and
    // merges into it.
    if (!error && RenameNoReplace(fd.Get(), name.c_str(), base.c_str()) != 0) error = LastErrno();
    if (error) {
        ::unlinkat(fd.Get(), name.c_str(), 0);
        return error;
    }
    Sync();
    return {};
}

UniqueFd ProgressFolder::OpenOwn(const std::string& name, int flags, bool oneName,
                                 uid_t also) const {
    struct stat before {};
    // Looking before opening keeps devices and FIFOs from being opened at all. The second look,
    // through the descriptor, catches a file swapped in between, and O_NONBLOCK keeps a swapped-in
    // FIFO from stalling the open.
    if (::fstatat(fd.Get(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 ||
        !IsOwn(before, oneName, also))
        return {};
    UniqueFd own(
        ::openat(fd.Get(), name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!own || ::fstat(own.Get(), &st) != 0 || !IsOwn(st, oneName, also) ||
        st.st_ino != before.st_ino || st.st_dev != before.st_dev)
        return {};
    return own;
}

UniqueFd ProgressFolder::MakeOwn(const std::string& name) const {
    // O_EXCL makes this fail on any existing entry, so the descriptor returned is always for a new
    // file.
    return UniqueFd(::openat(
        fd.Get(), name.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
}

void ProgressFolder::RemoveOwn(const std::string& name, uid_t also) const {
    struct stat st {};
    if (::fstatat(fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsOwn(st, false, also))
        ::unlinkat(fd.Get(), name.c_str(), 0);
}

void ProgressFolder::RemoveLeftovers() const {
    UniqueFd listingFd = Listing();
    if (!listingFd) return;
    // If this fails, listingFd still owns the descriptor and closes it; releasing it earlier would
    // leak it.
    std::unique_ptr<DIR, DirCloser> listing(::fdopendir(listingFd.Get()));
    if (!listing) return;
    listingFd.Release();  // the listing owns it now
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name, base)) continue;
        const UniqueFd leftover = OpenOwn(name, O_RDONLY, false);
        // The system drops a killed process's locks, so getting this one at once means no save is
        // still writing the file. A lock that is held leaves the file alone.
        if (leftover && ::flock(leftover.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(fd.Get(), name.c_str(), 0);
    }
}

void ProgressFolder::Sync() const {
    // A file system that cannot sync a folder has still made the change.
    if (const UniqueFd listing = Listing()) ::fsync(listing.Get());
}

UniqueFd ProgressFolder::Listing() const {
    // Empty when the folder may not be read; RemoveLeftovers and Sync then do nothing, and the
    // save goes on.
    return UniqueFd(::openat(fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace kopa
