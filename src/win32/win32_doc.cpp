/*
 * Runs New, Open and Save for a document without contents, and refuses to empty the game's
 * progress files. The commands find a path, from the file dialog or the last save, and hand it to
 * OnOpenDocument or OnSaveDocument. Both go through OpenRegular, which turns away folders and
 * devices; a save then compares the open handle with the progress files before it cuts the file to
 * nothing. Failures go to Report, and pathName and writtenHere change only after success, so a
 * refused file leaves the earlier document in place.
 */
#include "win32/win32_doc.h"

#include <commdlg.h>
#include <fcntl.h>
#include <io.h>

#include <utility>
#include <vector>

#include "progress/lock_folder.h"
#include "progress/progress_backup.h"
#include "progress/progress_folder.h"
#include "progress/unique_fd.h"
#include "progress/win32/win32_names.h"
#include "win32/error_text.h"

namespace kopa {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The first line of the message when a file cannot be opened or saved to.
constexpr const wchar_t* OpenRefusal = L" を開けません。\n";
constexpr const wchar_t* SaveRefusal = L" に保存できません。\n";

// Asks for the size first: that count includes the closing null and the second call's does not, so
// the resize drops it. For C:\a.txt the calls give 9 and 8. If the first call fails, the path
// comes back as it was given.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD written = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(written);
    return full;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit too, so without the first
    // test a missing file would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Volume and file index are the same under every hard link to a file, so files are compared here
// rather than names.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

Win32Doc::Win32Doc(HWND window, std::wstring progress)
    : owner(window), progressFile(std::move(progress)) {}

bool Win32Doc::OnNewDocument() {
    pathName.clear();
    writtenHere = false;
    return true;
}

void Win32Doc::FileNew() {
    OnNewDocument();
}

void Win32Doc::FileOpen() {
    const std::wstring path = AskFileName(false);
    if (!path.empty()) OnOpenDocument(path);
}

void Win32Doc::FileSave() {
    std::wstring path = pathName;
    if (path.empty() || !writtenHere) path = AskFileName(true);
    if (!path.empty()) OnSaveDocument(path);
}

HANDLE Win32Doc::OpenRegular(const std::wstring& path, DWORD access, DWORD disposition,
                             const wchar_t* refusal) {
    // Asked first because CreateFileW, called as below, fails on a folder with an access error
    // that would not tell the player why.
    if (IsFolder(path)) {
        Report(path + refusal + L"フォルダです");
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE file = ::CreateFileW(path.c_str(), access, ShareAll, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Report(path + refusal + ErrorText::SystemReason(::GetLastError()));
        return INVALID_HANDLE_VALUE;
    }
    // Names such as NUL can open without an error but are no disk files.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        Report(path + refusal + L"通常のファイルではありません");
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool Win32Doc::OnOpenDocument(const std::wstring& path) {
    const HANDLE file = OpenRegular(path, GENERIC_READ, OPEN_EXISTING, OpenRefusal);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    pathName = FullPath(path);
    writtenHere = false;
    return true;
}

bool Win32Doc::IsProgressFile(HANDLE file) const {
    if (progressFile.empty()) return false;
    BY_HANDLE_FILE_INFORMATION chosen{};
    if (!::GetFileInformationByHandle(file, &chosen)) return false;
    // The progress file and the backups a save keeps beside it, beside the
    // file its links lead to, as the saves have them.
    std::error_code error;
    const std::string record = ProgressFolder::Resolve(Win32Names::Narrow(progressFile), error);
    // Either separator may come last. For save/brb.dat the folder is save/ and the base brb.dat;
    // with no separator the folder is empty and the backup names stay relative.
    const std::size_t slash = record.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : record.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? record : record.substr(slash + 1);
    std::vector<std::wstring> kept{Win32Names::Widen(record)};
    for (int k = 0; k < ProgressBackup::NameCount; ++k)
        kept.push_back(Win32Names::Widen(folder + ProgressBackup::NameFor(base, k)));
    for (const std::wstring& name : kept) {
        const HANDLE other = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (other == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool same = ::GetFileInformationByHandle(other, &info) && SameFile(info, chosen);
        ::CloseHandle(other);
        if (same) return true;
    }
    // And the lock file the player's copies take turns by at it.
    struct stat unused {};
    const UniqueFd progress = UniqueFd::OpenRegular(record.c_str(), O_RDONLY, error);
    HANDLE copy = nullptr;
    if (!progress || !::DuplicateHandle(::GetCurrentProcess(), file, ::GetCurrentProcess(), &copy,
                                        0, FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    // The descriptor takes over the handle it is made from, hence the duplicate: the caller still
    // needs its own handle to empty the file. If no descriptor can be made, the duplicate is still
    // ours to close.
    const UniqueFd chosenFd(::_open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_BINARY));
    if (!chosenFd) {
        ::CloseHandle(copy);
        return false;
    }
    return LockFolder::IsLockFile(progress.Get(), unused, chosenFd.Get(), unused);
}

bool Win32Doc::OnSaveDocument(const std::wstring& path) {
    // The file is opened first and then checked, as it is open: the check
    // holds for the very file written, whatever its name leads to meanwhile.
    const HANDLE file = OpenRegular(path, GENERIC_WRITE, OPEN_ALWAYS, SaveRefusal);
    // OPEN_ALWAYS keeps what the file holds; CREATE_ALWAYS would have emptied a progress file
    // before the check below.
    if (file == INVALID_HANDLE_VALUE) return false;
    if (IsProgressFile(file)) {
        ::CloseHandle(file);
        Report(path + SaveRefusal + L"ゲームの進行状況のファイル (" + progressFile + L") です。");
        return false;
    }
    // The document is empty: what the file held goes.
    LARGE_INTEGER start{};
    // SetEndOfFile cuts at the file pointer, so the pointer goes to 0 first. The flush brings
    // write errors out while they can still be reported.
    const bool emptied = ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
                         ::SetEndOfFile(file) && ::FlushFileBuffers(file);
    // Taken before CloseHandle, which may change the last error.
    const DWORD error = emptied ? 0 : ::GetLastError();
    ::CloseHandle(file);
    if (!emptied) {
        Report(path + SaveRefusal + ErrorText::SystemReason(error));
        return false;
    }
    pathName = FullPath(path);
    writtenHere = true;
    return true;
}

std::wstring Win32Doc::AskFileName(bool saving) {
    // The filter: its name, its pattern, and an empty pair to end the list.
    std::wstring filter = std::wstring(FileFilter) + L'\0' + L"*.*" + L'\0' + L'\0';
    std::vector<wchar_t> name(32768, L'\0');
    // At most 32767 characters are copied, so the last one stays null.
    if (!pathName.empty()) pathName.copy(name.data(), name.size() - 1);
    OPENFILENAMEW ask{};
    ask.lStructSize = sizeof ask;
    ask.hwndOwner = owner;
    ask.lpstrFilter = filter.c_str();
    ask.lpstrFile = name.data();
    ask.nMaxFile = static_cast<DWORD>(name.size());
    ask.lpstrTitle = saving ? L"名前を付けて保存" : L"開く";
    // OFN_NOCHANGEDIR asks the dialog to leave the current folder alone, as the default progress
    // path is relative to it.
    ask.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                (saving ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = saving ? ::GetSaveFileNameW(&ask) : ::GetOpenFileNameW(&ask);
    return chosen ? std::wstring(name.data()) : std::wstring();
}

void Win32Doc::Report(const std::wstring& message) {
    lastError = message;
    if (!quiet) ::MessageBoxW(owner, message.c_str(), L"Kopa", MB_OK | MB_ICONWARNING);
}

}  // namespace kopa
