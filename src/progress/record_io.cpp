#include "progress/record_io.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace kopa {

namespace {

std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

// The largest file this process may write, as the file size limit has it.
off_t SizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<off_t>::max();
    return static_cast<off_t>(
        std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(std::numeric_limits<off_t>::max())));
}

}  // namespace

RecordIo::Head RecordIo::ReadHead(int fd, std::size_t request) {
    Head head;
    head.bytes.resize(request);
    std::size_t size = 0;
    while (size < request) {
        const ssize_t n =
            ::pread(fd, head.bytes.data() + size, request - size, static_cast<off_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) head.failed = true;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    head.bytes.resize(size);
    return head;
}

std::error_code RecordIo::WriteAt(int fd, const unsigned char* bytes, std::size_t size,
                                  off_t offset) {
    if (offset > SizeLimit() - static_cast<off_t>(size)) return {EFBIG, std::generic_category()};
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastErrno();
        }
        if (n == 0) return {EIO, std::generic_category()};
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return {};
}

std::error_code RecordIo::WriteDurably(int fd, const unsigned char* bytes, std::size_t size) {
    if (const std::error_code error = WriteAt(fd, bytes, size, 0)) return error;
    if (::fsync(fd) != 0) return LastErrno();
    return {};
}

}  // namespace kopa
