#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <system_error>

#include "progress/unique_fd.h"

namespace kopa {

// The calls on files that the progress code makes, each the system's own:
// a POSIX side (here), a Win32 side (win32/) and the web page's memory
// (memory/). What is the same on both
// (UniqueFd's ownership, RecordIo's loops, FileLock's patience) is built on
// these and written once.
class FileCalls {
  public:
    // Opens a file for UniqueFd::OpenRegularAt, which then checks that it
    // is a regular one; what is plainly none is refused unopened, with why
    // in `error` (and what it is in `st`).
    static UniqueFd Open(int folder, const char* name, int flags, std::error_code& error,
                         struct stat& st);
    // The status of the file open as `fd`.
    static std::error_code Status(int fd, struct stat& st);
    // Closes a descriptor; the errno of a failed close, or 0.
    static int Close(int fd);

    // One read or write of at most `size` bytes at `offset`: how many it
    // moved (0 at the end of the file), or -1 with `error`.
    static long long ReadAt(int fd, unsigned char* bytes, std::size_t size, long long offset,
                            std::error_code& error);
    static long long WriteAt(int fd, const unsigned char* bytes, std::size_t size, long long offset,
                             std::error_code& error);
    // The file's data and size on the disk.
    static std::error_code Sync(int fd);
    // The largest size this process may give a file.
    static long long SizeLimit();

    enum class Locked { Held, Busy, Unsupported };
    // One try at a lock on the whole file, however long it grows, shared or
    // exclusive, held by this open of the file; and its release.
    static Locked TryLock(int fd, bool exclusive);
    static void Unlock(int fd);
    // A millisecond's sleep, between two tries.
    static void Pause();
};

}  // namespace kopa
