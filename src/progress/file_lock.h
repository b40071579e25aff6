#pragma once

#include <chrono>

namespace kopa {

// A lock on an open file, held by this open of it (an open file description
// lock where the system has them), so that running copies of the game take
// turns at the progress file. Only who may open the file can lock it: for a
// file the player alone may read, no other account. Taking it never waits
// long, and a lock that is not had in time is given up on: the caller goes
// on without it. An exclusive lock held elsewhere is a save under way, by
// someone who may write the file (another copy of the player's), and is
// waited for up to `SavePatience`, long enough for a save on a busy disk; a
// shared one, which anyone who may read the file can take, up to `Patience`.
class FileLock {
  public:
    static constexpr auto Patience = std::chrono::milliseconds(250);
    static constexpr auto SavePatience = std::chrono::seconds(3);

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
