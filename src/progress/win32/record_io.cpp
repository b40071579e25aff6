// The Win32 side of RecordIo: reads and writes at an offset (an OVERLAPPED
// position on a synchronous handle, which moves no shared file pointer), and
// FlushFileBuffers, which returns once the data and the file's metadata are
// on the disk.
#include "progress/record_io.h"

#include <windows.h>

#include <cerrno>

#include "progress/win32/win32_names.h"

namespace kopa {

namespace {

OVERLAPPED At(std::size_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    return at;
}

}  // namespace

RecordIo::Head RecordIo::ReadHead(int fd, std::size_t request) {
    Head head;
    head.bytes.resize(request);
    const HANDLE handle = Win32Names::HandleOf(fd);
    std::size_t size = 0;
    while (size < request) {
        OVERLAPPED at = At(size);
        DWORD n = 0;
        if (!::ReadFile(handle, head.bytes.data() + size, static_cast<DWORD>(request - size), &n,
                        &at)) {
            if (::GetLastError() != ERROR_HANDLE_EOF) head.failed = true;
            break;
        }
        if (n == 0) break;
        size += n;
    }
    head.bytes.resize(size);
    return head;
}

std::error_code RecordIo::WriteAt(int fd, const unsigned char* bytes, std::size_t size,
                                  off_t offset) {
    const HANDLE handle = Win32Names::HandleOf(fd);
    auto position = static_cast<std::size_t>(offset);
    while (size > 0) {
        OVERLAPPED at = At(position);
        DWORD n = 0;
        if (!::WriteFile(handle, bytes, static_cast<DWORD>(size), &n, &at))
            return Win32Names::LastError();
        if (n == 0) return {EIO, std::generic_category()};
        bytes += n;
        size -= n;
        position += n;
    }
    return {};
}

std::error_code RecordIo::WriteDurably(int fd, const unsigned char* bytes, std::size_t size) {
    if (const std::error_code error = WriteAt(fd, bytes, size, 0)) return error;
    if (!::FlushFileBuffers(Win32Names::HandleOf(fd))) return Win32Names::LastError();
    return {};
}

}  // namespace kopa
