// The memory side of RecordIo: MemoryFiles reads and writes at once, whole,
// and what is in memory is as lasting as the page gets (the page stores the
// record itself once a save is done).
#include "progress/record_io.h"

#include <cerrno>

#include "progress/memory/memory_files.h"

namespace kopa {

RecordIo::Head RecordIo::ReadHead(int fd, std::size_t request) {
    Head head;
    head.bytes.resize(request);
    const ssize_t n = MemoryFiles::Read(fd, head.bytes.data(), request, 0);
    head.failed = n < 0;
    head.bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return head;
}

std::error_code RecordIo::WriteAt(int fd, const unsigned char* bytes, std::size_t size,
                                  off_t offset) {
    if (MemoryFiles::Write(fd, bytes, size, offset) < 0) return {errno, std::generic_category()};
    return {};
}

std::error_code RecordIo::WriteDurably(int fd, const unsigned char* bytes, std::size_t size) {
    return WriteAt(fd, bytes, size, 0);
}

}  // namespace kopa
