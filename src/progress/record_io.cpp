/*
 * Moves bytes between memory and the start of an open file through FileCalls, looping at explicit
 * offsets because one call may move fewer bytes than asked.
 */
#include "progress/record_io.h"

#include <cerrno>

#include "progress/file_calls.h"

namespace kopa {

RecordIo::Head RecordIo::ReadHead(int fd, std::size_t request) {
    Head head;
    head.bytes.resize(request);
    std::size_t size = 0;
    while (size < request) {
        std::error_code error;
        const long long n = FileCalls::ReadAt(fd, head.bytes.data() + size, request - size,
                                              static_cast<long long>(size), error);
        // Bytes read before a failure are kept, so a caller must look at failed as well as the
        // size; zero is the end of the file, not a failure.
        if (n < 0) head.failed = true;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    head.bytes.resize(size);
    return head;
}

std::error_code RecordIo::WriteAt(int fd, const unsigned char* bytes, std::size_t size,
                                  off_t offset) {
    long long at = offset;
    // Subtracting from the limit avoids overflow in the sum: with a limit of 1000, 160 bytes may
    // start at 840 but not at 841.
    if (at > FileCalls::SizeLimit() - static_cast<long long>(size))
        return {EFBIG, std::generic_category()};
    while (size > 0) {
        std::error_code error;
        const long long n = FileCalls::WriteAt(fd, bytes, size, at, error);
        if (n < 0) return error;
        // A write that moves nothing would otherwise repeat forever.
        if (n == 0) return {EIO, std::generic_category()};
        bytes += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return {};
}

std::error_code RecordIo::WriteDurably(int fd, const unsigned char* bytes, std::size_t size) {
    if (const std::error_code error = WriteAt(fd, bytes, size, 0)) return error;
    return FileCalls::Sync(fd);
}

}  // namespace kopa
