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
#else
constexpr int SetLock = F_SETLK;
#endif

bool Lock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // the whole file, however long it grows
    return ::fcntl(fd, SetLock, &lock) == 0;
}

}  // namespace

FileLock::FileLock(int descriptor, Kind kind) : fd(descriptor) {
    const short type = kind == Kind::Shared ? F_RDLCK : F_WRLCK;
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (!(held = Lock(fd, type))) {
        // Anything but another holder: a file system without locks.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return;
        if (std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FileLock::~FileLock() {
    if (held) Lock(fd, F_UNLCK);
}

}  // namespace kopa
