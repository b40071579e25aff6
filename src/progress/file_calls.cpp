/*
 * Wraps the POSIX file calls, turning errno into error codes or plain results. Reads and writes
 * start again when a signal interrupts them, but a short count goes back to the caller, who has to
 * loop for the rest. Locks are tried without blocking, so waiting is left to the caller, with
 * Pause between tries.
 */
#include "progress/file_calls.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace kopa {

namespace {

// Where there are no locks by open file description, the process's own
// locks do: the game holds only one descriptor of the file at a time.
#ifdef F_OFD_SETLK
constexpr int SetLock = F_OFD_SETLK;
#else
// Locks of this kind are dropped when the process closes any descriptor of the file, hence the
// need for a single one.
constexpr int SetLock = F_SETLK;
#endif

bool Lock(int fd, short type) {
    // Zeroed, so l_start and l_len are 0, and a length of 0 reaches to the end of the file
    // wherever that moves.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // the whole file, however long it grows
    return ::fcntl(fd, SetLock, &lock) == 0;
}

}  // namespace

// A failed fstatat does not end the call: a missing name goes on to openat, which creates the file
// if `flags` ask for it or else supplies the error.
UniqueFd FileCalls::Open(int folder, const char* name, int flags, std::error_code& error,
                         struct stat& st) {
    // Opening a device may do something.
    if (::fstatat(folder, name, &st, 0) == 0 && !S_ISREG(st.st_mode)) {
        error = UniqueFd::NotRegular(st);
        return {};
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO that took the name after the check above.
    UniqueFd fd(::openat(folder, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd) error = {errno, std::generic_category()};
    return fd;
}

std::error_code FileCalls::Status(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return {errno, std::generic_category()};
    return {};
}

int FileCalls::Close(int fd) {
    // Not tried again on failure: on Linux the descriptor is released even after EINTR, and its
    // number may already belong to another file.
    return ::close(fd) == 0 ? 0 : errno;
}

long long FileCalls::ReadAt(int fd, unsigned char* bytes, std::size_t size, long long offset,
                            std::error_code& error) {
    for (;;) {
        const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = {errno, std::generic_category()};
        return n;
    }
}

long long FileCalls::WriteAt(int fd, const unsigned char* bytes, std::size_t size, long long offset,
                             std::error_code& error) {
    for (;;) {
        const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = {errno, std::generic_category()};
        return n;
    }
}

std::error_code FileCalls::Sync(int fd) {
    if (::fsync(fd) != 0) return {errno, std::generic_category()};
    return {};
}

long long FileCalls::SizeLimit() {
    rlimit limit{};
    constexpr auto most = static_cast<long long>(std::numeric_limits<off_t>::max());
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return most;
    // Compared as rlim_t, so a limit above the off_t range is capped before it becomes signed.
    return static_cast<long long>(std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(most)));
}

// POSIX lets a lock held elsewhere fail with either EAGAIN or EACCES, so both mean Busy. EINTR
// joins them because another try may succeed.
FileCalls::Locked FileCalls::TryLock(int fd, bool exclusive) {
    if (Lock(fd, exclusive ? F_WRLCK : F_RDLCK)) return Locked::Held;
    // Anything but another holder: a file system without locks.
    return errno == EAGAIN || errno == EACCES || errno == EINTR ? Locked::Busy
                                                                : Locked::Unsupported;
}

void FileCalls::Unlock(int fd) {
    Lock(fd, F_UNLCK);
}

void FileCalls::Pause() {
    const timespec pause{0, 1000 * 1000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace kopa
