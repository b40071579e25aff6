#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>

#include "progress/file_lock.h"
#include "progress/progress_lock.h"

namespace kopa::test {

// A lock held by another process until Release (or the end of the scope):
// `take` runs in a child process, takes the lock and says whether it has
// it; the child then keeps whatever it took until it is told to go, and
// ends without unwinding anything.
class LockHolder {
  public:
    explicit LockHolder(const std::function<bool()>& take) {
        int ready[2];
        int stop[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        if (::pipe2(stop, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            const char answer = take() ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            char go;
            while (::read(stop[0], &go, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        release = stop[1];
        char answer = 'n';
        held = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the child took the lock.
    bool Held() const { return held; }
    // Lets the lock go, and waits for the child to end.
    void Release() {
        if (release < 0) return;
        ::close(release);
        release = -1;
        if (child > 0) ::waitpid(child, nullptr, 0);
    }

  private:
    pid_t child = -1;
    int release = -1;
    bool held = false;
};

// For a LockHolder: takes the lock that the saves of `path` take, as
// another copy of the game stopped in its save holds it.
inline bool TakeCopysLock(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    // Held until the child ends.
    static std::optional<ProgressLock> lock;
    lock.emplace(fd, st, FileLock::Kind::Exclusive, std::chrono::milliseconds(0));
    return lock->Got() == FileLock::State::Held;
}

}  // namespace kopa::test
