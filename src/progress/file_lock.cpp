/*
 * Polls for a lock on the whole file until it is held, unsupported or out of patience, and
 * releases it on destruction only if it was held.
 */
#include "progress/file_lock.h"

#include "progress/file_calls.h"

namespace kopa {

FileLock::FileLock(int descriptor, Kind kind, std::chrono::milliseconds patience) : fd(descriptor) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        switch (FileCalls::TryLock(fd, kind == Kind::Exclusive)) {
            case FileCalls::Locked::Held:
                state = State::Held;
                return;
            case FileCalls::Locked::Unsupported:
                state = State::Unsupported;
                return;
            case FileCalls::Locked::Busy:
                break;
        }
        // Tested after a try, so a patience of 0 still makes one.
        if (std::chrono::steady_clock::now() - start >= patience) {
            state = State::Busy;
            return;
        }
        FileCalls::Pause();
    }
}

FileLock::~FileLock() {
    // The descriptor is borrowed, so it must stay open until here.
    if (state == State::Held) FileCalls::Unlock(fd);
}

}  // namespace kopa
