#pragma once

#include <chrono>

namespace kopa {

// A lock on an open file, held by this open of it (an open file description
// lock where the system has them), so that running copies of the game take
// turns at the progress file. Only who may open the file can lock it: for a
// file the player alone may read, no other account. Taking it never waits
// long: a lock held elsewhere for longer than `Patience` (a copy stopped in
// the middle of its save, or another account that may read the file) is
// given up on, and the caller goes on without it.
class FileLock {
  public:
    static constexpr auto Patience = std::chrono::milliseconds(250);

    // Shared locks for reading, exclusive ones for writing; the descriptor
    // must be open for reading or writing respectively.
    enum class Kind { Shared, Exclusive };

    FileLock(int fd, Kind kind);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return held; }

  private:
    int fd;
    bool held = false;
};

}  // namespace kopa
