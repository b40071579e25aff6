/*
 * Builds the progress path under %APPDATA% and makes its last folder, reporting failure as an
 * empty string plus a message.
 */
#include "win32/progress_place.h"

#include <windows.h>

#include "progress/win32/win32_names.h"
#include "win32/error_text.h"

namespace kopa {

std::string ProgressPlace::UserDataFile(std::wstring& error) {
    wchar_t appData[MAX_PATH + 1] = {};
    const DWORD size = ::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH + 1);
    // A value too long for the buffer comes back as the size it needs, which is above MAX_PATH; 0
    // means there is nothing to use.
    if (size == 0 || size > MAX_PATH) {
        error = L"アプリケーションデータのフォルダ (%APPDATA%) がありません";
        return {};
    }
    const std::wstring folder = std::wstring(appData) + L"\\kopa";
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = folder + L" を作れません: " + ErrorText::SystemReason(::GetLastError());
        return {};
    }
    return Win32Names::Narrow(folder + L"\\" + Win32Names::Widen(FileName));
}

}  // namespace kopa
