#include "progress/file_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <thread>

namespace kopa {

namespace {

// Where there are no locks by open file description, the process's own
// locks do: the game holds only one descriptor of the file at a time.
#ifdef F_OFD_SETLK
constexpr int SetLock = F_OFD_SETLK;
constexpr int GetLock = F_OFD_GETLK;
#else
constexpr int SetLock = F_SETLK;
constexpr int GetLock = F_GETLK;
#endif

bool Lock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // the whole file, however long it grows
    return ::fcntl(fd, SetLock, &lock) == 0;
}

// Whether a shared lock stands against one of `type` (not an exclusive one,
// nor one that has just gone).
bool HeldShared(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, GetLock, &lock) == 0 && lock.l_type == F_RDLCK;
}

}  // namespace

FileLock::FileLock(int descriptor, Kind kind) : fd(descriptor) {
    const short type = kind == Kind::Shared ? F_RDLCK : F_WRLCK;
    const auto start = std::chrono::steady_clock::now();
    while (!(held = Lock(fd, type))) {
        // Anything but another holder: a file system without locks.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= SavePatience || (waited >= Patience && HeldShared(fd, type))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FileLock::~FileLock() {
    if (held) Lock(fd, F_UNLCK);
}

}  // namespace kopa
