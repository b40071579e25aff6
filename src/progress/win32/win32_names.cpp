/*
 * Converts text between UTF-8 and UTF-16, finds the handle under a descriptor, and turns Win32
 * errors into errno values. Both conversions call the system twice, first for the length and then
 * to fill a string of that size. Errors go from LastError through the one table in FromWin32, so
 * different system codes for one condition compare equal.
 */
#include "progress/win32/win32_names.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

namespace kopa {

std::wstring Win32Names::Widen(const std::string& utf8) {
    // The system call treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    // With an explicit length no terminator is counted, so the size is exactly that of the string.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

std::string Win32Names::Narrow(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(),
                          size, nullptr, nullptr);
    return narrow;
}

void* Win32Names::HandleOf(int fd) {
    // The descriptor still owns the handle, so callers must not close it themselves.
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

std::error_code Win32Names::LastError() {
    // Must be called before any other system call on the thread, which could overwrite the stored
    // code.
    return FromWin32(::GetLastError());
}

std::error_code Win32Names::FromWin32(unsigned long code) {
    // Any code the table does not list stays EIO.
    int value = EIO;
    switch (code) {
        case ERROR_SUCCESS:
            return {};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            value = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_NETWORK_ACCESS_DENIED:
            value = EACCES;
            break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            value = EBUSY;
            break;
        // Creating a file under a taken name and renaming onto one can report different codes;
        // both become EEXIST.
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            value = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            value = ENOSPC;
            break;
        case ERROR_WRITE_PROTECT:
            value = EROFS;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_NAME:
            value = ENAMETOOLONG;
            break;
        case ERROR_DIRECTORY:
            value = ENOTDIR;
            break;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            value = ENOSYS;
            break;
        default:
            break;
    }
    return {value, std::generic_category()};
}

}  // namespace kopa
