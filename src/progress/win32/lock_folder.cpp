// The Win32 side of LockFolder: %LOCALAPPDATA%\kopa\, in the player's
// profile, which only the player (and administrators) may open; the lock
// file is named after the record's volume serial number and file index.
#include "progress/lock_folder.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "progress/progress_lock.h"
#include "progress/win32/win32_names.h"

namespace kopa {

namespace {

// The player's folder of locks, made if it is missing and `make`; "" where
// there is none fit: no absolute %LOCALAPPDATA%, or a name that is no plain
// folder.
std::wstring Folder(bool make) {
    wchar_t local[MAX_PATH + 1] = {};
    const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
    if (size == 0 || size > MAX_PATH) return {};
    const std::wstring base(local);
    const bool absolute =
        (base.size() > 2 && base[1] == L':' && base[2] == L'\\') || base.rfind(L"\\\\", 0) == 0;
    if (!absolute) return {};
    const std::wstring folder = base + L"\\kopa";
    if (make) ::CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    return folder + L"\\";
}

// The lock file's path for the record open as `record`, its folder made
// if `make`; "" where it has none.
std::wstring LockPath(int record, bool make) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Win32Names::HandleOf(record), &info)) return {};
    const std::wstring folder = Folder(make);
    if (folder.empty()) return {};
    const unsigned long long index =
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return folder + Win32Names::Widen(ProgressLock::FileName(info.dwVolumeSerialNumber, index));
}

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    return ::GetFileInformationByHandle(a, &one) && ::GetFileInformationByHandle(b, &other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace

const bool LockFolder::SavesLockRecord = true;

UniqueFd LockFolder::OpenLockFile(int record, const struct stat&) {
    const std::wstring path = LockPath(record, true);
    if (path.empty()) return {};
    // Never shared for deleting: while any copy holds it open, the lock
    // file keeps its name, so every copy finds the one file.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        ::CloseHandle(handle);
        return {};
    }
    UniqueFd fd(::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY));
    if (!fd) ::CloseHandle(handle);
    return fd;
}

bool LockFolder::IsLockFile(int record, const struct stat&, int file, const struct stat&) {
    // Only looked at: no folder is made for the question.
    const std::wstring path = LockPath(record, false);
    if (path.empty()) return false;
    const HANDLE lock = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (lock == INVALID_HANDLE_VALUE) return false;
    const bool same = SameFile(lock, Win32Names::HandleOf(file));
    ::CloseHandle(lock);
    return same;
}

}  // namespace kopa
