// The Win32 side of FileCalls: C run-time descriptors over handles that
// CreateFileW opened, so that the progress code above keeps one kind of
// file; reads and writes at an offset (an OVERLAPPED position on a
// synchronous handle, which moves no shared file pointer); FlushFileBuffers,
// which returns once the data and the file's metadata are on the disk; and
// LockFileEx on the whole file. Windows' locks are held by the handle and are
// mandatory: while a save holds its exclusive lock no other handle reads or
// writes the record, and a reader's shared lock keeps writers out. Names are
// UTF-8; a folder descriptor has no meaning here, and names are taken as the
// system takes them (relative to the current folder).
#include "progress/file_calls.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "progress/progress_error.h"
#include "progress/win32/win32_names.h"

namespace kopa {

namespace {

OVERLAPPED At(long long offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    return at;
}

// At most this much in one call, which counts bytes in a DWORD.
DWORD Chunk(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

}  // namespace

UniqueFd FileCalls::Open(int, const char* path, int flags, std::error_code& error, struct stat&) {
    const std::wstring name = Win32Names::Widen(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = {EISDIR, std::generic_category()};
        return {};
    }
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    const DWORD wanted = access == O_RDWR     ? GENERIC_READ | GENERIC_WRITE
                         : access == O_WRONLY ? GENERIC_WRITE
                                              : GENERIC_READ;
    // Others may read, write, rename and delete it meanwhile, as on POSIX;
    // the locks (LockFileEx) are what keeps saves apart.
    HANDLE handle = ::CreateFileW(
        name.c_str(), wanted, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        (flags & O_CREAT) ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = Win32Names::LastError();
        return {};
    }
    // A device (NUL, CON, COM1, a pipe) is no regular file.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        error = make_error_code(ProgressError::NotARegularFile);
        return {};
    }
    UniqueFd fd(::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                  (access == O_RDONLY ? _O_RDONLY : 0) | _O_BINARY));
    if (!fd) {
        ::CloseHandle(handle);
        error = {EMFILE, std::generic_category()};
    }
    return fd;
}

std::error_code FileCalls::Status(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return {errno, std::generic_category()};
    return {};
}

int FileCalls::Close(int fd) {
    return ::_close(fd) == 0 ? 0 : errno;
}

long long FileCalls::ReadAt(int fd, unsigned char* bytes, std::size_t size, long long offset,
                            std::error_code& error) {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (::ReadFile(Win32Names::HandleOf(fd), bytes, Chunk(size), &n, &at)) return n;
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    error = Win32Names::LastError();
    return -1;
}

long long FileCalls::WriteAt(int fd, const unsigned char* bytes, std::size_t size, long long offset,
                             std::error_code& error) {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    if (::WriteFile(Win32Names::HandleOf(fd), bytes, Chunk(size), &n, &at)) return n;
    error = Win32Names::LastError();
    return -1;
}

std::error_code FileCalls::Sync(int fd) {
    if (!::FlushFileBuffers(Win32Names::HandleOf(fd))) return Win32Names::LastError();
    return {};
}

// Windows sets no limit on a file's size for a process.
long long FileCalls::SizeLimit() {
    return std::numeric_limits<long long>::max();
}

FileCalls::Locked FileCalls::TryLock(int fd, bool exclusive) {
    const HANDLE handle = Win32Names::HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return Locked::Unsupported;
    OVERLAPPED from{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &from)) return Locked::Held;
    // Anything but another holder: a file system without locks.
    const DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Locked::Busy
                                                                      : Locked::Unsupported;
}

void FileCalls::Unlock(int fd) {
    OVERLAPPED from{};
    ::UnlockFileEx(Win32Names::HandleOf(fd), 0, MAXDWORD, MAXDWORD, &from);
}

void FileCalls::Pause() {
    ::Sleep(1);
}

}  // namespace kopa
