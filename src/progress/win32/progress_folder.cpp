// The Win32 side of ProgressFolder. Windows has no folder descriptors: the
// folder is kept by its name, and every file in it is opened by the folder's
// name and its own. The files a save makes or removes are only plain files
// with one name, never a link or junction (reparse point) standing in one's
// place; what account owns them the folder's own permissions decide.
#include "progress/progress_folder.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "progress/record_io.h"
#include "progress/win32/win32_names.h"

namespace kopa {

namespace {

// Whether `path` is a plain file (no folder, no reparse point), with no
// other name when `oneName` says so, as the open handle has it.
bool IsOwnFile(HANDLE handle, bool oneName) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return ::GetFileType(handle) == FILE_TYPE_DISK && (!oneName || info.nNumberOfLinks == 1);
}

DWORD Access(int flags) {
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    return access == O_RDWR     ? GENERIC_READ | GENERIC_WRITE
           : access == O_WRONLY ? GENERIC_WRITE
                                : GENERIC_READ;
}

UniqueFd Descriptor(HANDLE handle, int flags) {
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    UniqueFd fd(::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                  (access == O_RDONLY ? _O_RDONLY : 0) | _O_BINARY));
    if (!fd) ::CloseHandle(handle);
    return fd;
}

// Gives the open file `handle` the name `to`, never over a file that has it.
bool RenameNoReplace(HANDLE handle, const std::wstring& to) {
    const std::size_t bytes = sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t);
    std::string buffer(bytes, '\0');
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    to.copy(rename->FileName, to.size());
    return ::SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                        static_cast<DWORD>(bytes)) != 0;
}

}  // namespace

ProgressFolder::ProgressFolder(const std::string& named, std::error_code& error) {
    const std::string path = Resolve(named, error);
    if (error) return;
    const std::size_t slash = path.find_last_of("/\\");
    folderName = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
    error.clear();
    if (base.empty() || base == "." || base == "..") {
        error = {EISDIR, std::generic_category()};
        return;
    }
    const std::wstring folder = Win32Names::Widen(folderName.empty() ? "." : folderName);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        error = Win32Names::LastError();
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        error = {ENOTDIR, std::generic_category()};
}

namespace {

// The name the open file `handle` has once every link to it is followed,
// as the game names files; "" where the system tells none.
std::string FinalName(HANDLE handle) {
    std::wstring name(MAX_PATH, L'\0');
    bool whole = false;
    // A name that grew between the two calls is none to rely on.
    for (int attempt = 0; attempt < 2 && !whole; ++attempt) {
        const DWORD size = ::GetFinalPathNameByHandleW(
            handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (size == 0) return {};
        whole = size < name.size();
        name.resize(whole ? size : size + 1, L'\0');
    }
    if (!whole) return {};
    // "\\?\C:\..." and "\\?\UNC\server\...": the short forms, where they
    // are short enough for every call that takes a name.
    const std::wstring device = L"\\\\?\\";
    const std::wstring unc = device + L"UNC\\";
    if (name.size() < MAX_PATH && name.rfind(unc, 0) == 0)
        name = L"\\\\" + name.substr(unc.size());
    else if (name.size() < MAX_PATH && name.rfind(device, 0) == 0)
        name = name.substr(device.size());
    return Win32Names::Narrow(name);
}

}  // namespace

// The name of the file that `path` leads to, with every link (symbolic
// link, junction) followed by the system; for a file still to be made, its
// folder's and its own name. A link to nothing is no file: the save then
// finds its name taken (EEXIST), as it would any other.
std::string ProgressFolder::Resolve(const std::string& path, std::error_code& error) {
    error.clear();
    const auto final = [](const std::string& name) {
        const HANDLE handle =
            ::CreateFileW(Win32Names::Widen(name).c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return std::string();
        std::string named = FinalName(handle);
        ::CloseHandle(handle);
        return named;
    };
    if (std::string file = final(path); !file.empty()) return file;
    const std::size_t slash = path.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string folder = final(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    if (folder.empty() || base.empty()) return path;
    if (folder.back() != '\\') folder += '\\';
    return folder + base;
}

UniqueFd ProgressFolder::Open(int flags, std::error_code& error, struct stat* st) const {
    return UniqueFd::OpenRegular((folderName + base).c_str(), flags, error, st);
}

std::error_code ProgressFolder::Create(const unsigned char* bytes, std::size_t size) const {
    HANDLE temporary = INVALID_HANDLE_VALUE;
    std::wstring name;
    for (int attempt = 0; attempt < 100 && temporary == INVALID_HANDLE_VALUE; ++attempt) {
        name = Win32Names::Widen(folderName + NewTemporaryName(base));
        // Shared with no one for deleting: while this save holds it, no
        // other save takes it for a leftover.
        temporary = ::CreateFileW(
            name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
        if (temporary == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return Win32Names::LastError();
    }
    if (temporary == INVALID_HANDLE_VALUE) return Win32Names::LastError();
    const UniqueFd file = Descriptor(temporary, O_RDWR);
    if (!file) return {EMFILE, std::generic_category()};
    std::error_code error = RecordIo::WriteDurably(file.Get(), bytes, size);
    // The progress file is no hidden one.
    if (!error) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        ::SetFileInformationByHandle(temporary, FileBasicInfo, &basic, sizeof basic);
        if (!RenameNoReplace(temporary, Win32Names::Widen(folderName + base)))
            error = Win32Names::LastError();
    }
    if (error) {
        FILE_DISPOSITION_INFO gone{};
        gone.DeleteFile = TRUE;
        ::SetFileInformationByHandle(temporary, FileDispositionInfo, &gone, sizeof gone);
    }
    return error;
}

// Every file the player may open counts as the player's own: Windows keeps
// owners in security descriptors, and the folder's permissions guard it.
void ProgressFolder::GiveToOwner(int) const {}
void ProgressFolder::GiveTo(int, uid_t) const {}

// Windows' status of a file carries no identity (st_ino is 0): the
// document's check compares files by their volume and index itself.
bool ProgressFolder::Holds(const std::string&, const struct stat&) const {
    return false;
}

UniqueFd ProgressFolder::MakeOwn(const std::string& name) const {
    HANDLE handle = ::CreateFileW(
        Win32Names::Widen(folderName + name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = Win32Names::LastError().value();
        return {};
    }
    return Descriptor(handle, O_RDWR);
}

UniqueFd ProgressFolder::OpenOwn(const std::string& name, int flags, bool oneName, uid_t) const {
    const std::wstring path = Win32Names::Widen(folderName + name);
    HANDLE handle = ::CreateFileW(path.c_str(), Access(flags),
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    if (!IsOwnFile(handle, oneName)) {
        ::CloseHandle(handle);
        return {};
    }
    return Descriptor(handle, flags);
}

void ProgressFolder::RemoveOwn(const std::string& name, uid_t) const {
    const std::wstring path = Win32Names::Widen(folderName + name);
    HANDLE handle = ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    if (IsOwnFile(handle, false)) {
        FILE_DISPOSITION_INFO gone{};
        gone.DeleteFile = TRUE;
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
    }
    ::CloseHandle(handle);
}

void ProgressFolder::RemoveLeftovers() const {
    const std::wstring pattern = Win32Names::Widen(folderName + "." + base + "*");
    WIN32_FIND_DATAW found{};
    HANDLE listing = ::FindFirstFileW(pattern.c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Win32Names::Narrow(found.cFileName);
        // A temporary file a save still holds cannot be opened for deleting.
        if (IsTemporaryName(name, base)) RemoveOwn(name, 0);
    } while (::FindNextFileW(listing, &found));
    ::FindClose(listing);
}

// NTFS journals the folder's entries itself; a folder cannot be flushed
// without administrator rights.
void ProgressFolder::Sync() const {}

UniqueFd ProgressFolder::Listing() const {
    return {};
}

}  // namespace kopa
