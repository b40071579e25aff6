// The memory side of FileCalls: descriptors of MemoryFiles. Every file there
// is a regular one, so opening one refuses nothing but a missing name; reads
// and writes happen at once and whole, and what is in memory is as lasting
// as the page gets (the page stores the record itself once a save is done).
// The page's memory has no locks: only the tab's own engine ever opens its
// files, one call at a time; the tabs share the record through the page's
// storage, whose records the session merges.
#include "progress/file_calls.h"

#include <cerrno>
#include <limits>

#include "progress/memory/memory_files.h"

namespace kopa {

// Names in memory are whole paths: there are no folder descriptors.
UniqueFd FileCalls::Open(int, const char* name, int flags, std::error_code& error, struct stat&) {
    UniqueFd opened(MemoryFiles::Open(name, flags));
    if (!opened) error = {errno, std::generic_category()};
    return opened;
}

std::error_code FileCalls::Status(int fd, struct stat& st) {
    if (!MemoryFiles::Status(fd, st)) return {errno, std::generic_category()};
    return {};
}

int FileCalls::Close(int fd) {
    return MemoryFiles::Close(fd) == 0 ? 0 : errno;
}

long long FileCalls::ReadAt(int fd, unsigned char* bytes, std::size_t size, long long offset,
                            std::error_code& error) {
    const ssize_t n = MemoryFiles::Read(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0) error = {errno, std::generic_category()};
    return n;
}

long long FileCalls::WriteAt(int fd, const unsigned char* bytes, std::size_t size, long long offset,
                             std::error_code& error) {
    const ssize_t n = MemoryFiles::Write(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0) error = {errno, std::generic_category()};
    return n;
}

std::error_code FileCalls::Sync(int) {
    return {};
}

long long FileCalls::SizeLimit() {
    return std::numeric_limits<long long>::max();
}

FileCalls::Locked FileCalls::TryLock(int, bool) {
    return Locked::Unsupported;
}

void FileCalls::Unlock(int) {}

void FileCalls::Pause() {}

}  // namespace kopa
