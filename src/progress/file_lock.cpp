#include "progress/file_lock.h"

#include <fcntl.h>
#include <time.h>

#include <cerrno>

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

void SleepAMillisecond() {
    const timespec pause{0, 1000 * 1000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

FileLock::FileLock(int descriptor, Kind kind, std::chrono::milliseconds patience) : fd(descriptor) {
    const short type = kind == Kind::Shared ? F_RDLCK : F_WRLCK;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (Lock(fd, type)) {
            state = State::Held;
            return;
        }
        // Anything but another holder: a file system without locks.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            state = State::Unsupported;
            return;
        }
        if (std::chrono::steady_clock::now() - start >= patience) {
            state = State::Busy;
            return;
        }
        SleepAMillisecond();
    }
}

FileLock::~FileLock() {
    if (state == State::Held) Lock(fd, F_UNLCK);
}

}  // namespace kopa
