// The Win32 side of UniqueFd: a C run-time descriptor over a handle that
// CreateFileW opened, so that the progress code above keeps one kind of
// file. Names are UTF-8; a folder descriptor has no meaning here, and names
// are taken as the system takes them (relative to the current folder).
#include "progress/unique_fd.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "progress/progress_error.h"
#include "progress/win32/win32_names.h"

namespace kopa {

UniqueFd::~UniqueFd() {
    if (fd >= 0) ::_close(fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::_close(fd);
        fd = other.Release();
    }
    return *this;
}

UniqueFd UniqueFd::OpenRegular(const char* path, int flags, std::error_code& error,
                               struct stat* st) {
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
        return fd;
    }
    if (st != nullptr && ::fstat(fd.Get(), st) != 0) {
        error = {errno, std::generic_category()};
        return {};
    }
    error.clear();
    return fd;
}

UniqueFd UniqueFd::OpenRegularAt(int, const char* name, int flags, std::error_code& error,
                                 struct stat* st) {
    return OpenRegular(name, flags, error, st);
}

int UniqueFd::Close() {
    if (fd < 0) return 0;
    const int closing = Release();
    return ::_close(closing) == 0 ? 0 : errno;
}

}  // namespace kopa
