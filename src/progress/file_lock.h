#pragma once

#include <chrono>

namespace kopa {

// A lock on an open file, held by this open of it (an open file description
// lock where the system has them). Taking it waits at most the patience
// given, polling; a lock held elsewhere is never broken or gone around:
// the caller is told it is busy and decides (a save is deferred). A file
// system with no locks at all says so, and the caller goes on without one.
class FileLock {
  public:
    // The longest a tick of the game waits for a lock.
    static constexpr auto TickPatience = std::chrono::milliseconds(100);

    // Shared locks for reading, exclusive ones for writing; the descriptor
    // must be open for reading or writing respectively.
    enum class Kind { Shared, Exclusive };
    enum class State {
        Held,
        Busy,         // held elsewhere all the while
        Unsupported,  // the file system has no locks
    };

    FileLock(int fd, Kind kind, std::chrono::milliseconds patience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State Got() const { return state; }
    bool Held() const { return state == State::Held; }

  private:
    int fd;
    State state = State::Busy;
};

}  // namespace kopa
