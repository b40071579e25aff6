// The Win32 side of FileLock: LockFileEx on the whole file, through the
// handle beneath the descriptor. Windows' locks are held by the handle and
// are mandatory: while a save holds its exclusive lock no other handle reads
// or writes the record, and a reader's shared lock keeps writers out.
#include "progress/file_lock.h"

#include <windows.h>

#include "progress/win32/win32_names.h"

namespace kopa {

namespace {

// The whole file, however long it grows.
bool Lock(HANDLE handle, DWORD flags) {
    OVERLAPPED from{};
    return ::LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from) !=
           0;
}

}  // namespace

FileLock::FileLock(int descriptor, Kind kind, std::chrono::milliseconds patience) : fd(descriptor) {
    const HANDLE handle = Win32Names::HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        state = State::Unsupported;
        return;
    }
    const DWORD flags = kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        if (Lock(handle, flags)) {
            state = State::Held;
            return;
        }
        // Anything but another holder: a file system without locks.
        const DWORD error = ::GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            state = State::Unsupported;
            return;
        }
        if (::GetTickCount64() - start >= static_cast<ULONGLONG>(patience.count())) {
            state = State::Busy;
            return;
        }
        ::Sleep(1);
    }
}

FileLock::~FileLock() {
    if (state != State::Held) return;
    OVERLAPPED from{};
    ::UnlockFileEx(Win32Names::HandleOf(fd), 0, MAXDWORD, MAXDWORD, &from);
}

}  // namespace kopa
