/*
 * Words error codes for message boxes along two routes. Reason matches the game's own error and
 * common errno values to Japanese text and leaves other codes to their category's message.
 * SystemReason asks Windows first, and only when that gives no text converts the code and passes
 * it to Reason.
 */
#include "win32/error_text.h"

#include <windows.h>

#include <cerrno>

#include "progress/progress_error.h"
#include "progress/win32/win32_names.h"

namespace kopa {

std::wstring ErrorText::Reason(const std::error_code& error) {
    if (error == ProgressError::NotARegularFile) return L"通常のファイルではありません";
    // The cases below are errno values, so they hold only in the generic category; an equal number
    // from another category goes on to its own message.
    if (error.category() == std::generic_category()) {
        switch (error.value()) {
            case ENOENT:
                return L"ファイルまたはフォルダが見つかりません";
            case EACCES:
            case EPERM:
                return L"アクセスが拒否されました";
            case EBUSY:
                return L"ほかのプログラムが使用しています";
            case EEXIST:
                return L"同じ名前のファイルがあります";
            case ENOSPC:
                return L"ディスクに空きがありません";
            case EROFS:
                return L"書き込み禁止のディスクです";
            case EISDIR:
                return L"フォルダです";
            case ENOTDIR:
                return L"フォルダではありません";
            case ENAMETOOLONG:
                return L"名前が長すぎます";
            default:
                break;
        }
    }
    return Win32Names::Widen(error.message());
}

std::wstring ErrorText::SystemReason(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD size = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = size > 0 && text != nullptr ? std::wstring(text, size) : std::wstring();
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, so it goes back through
    // LocalFree once it is copied.
    if (text != nullptr) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.'))
        reason.pop_back();
    // A code the system has no words for falls back to the game's own.
    return reason.empty() ? Reason(Win32Names::FromWin32(code)) : reason;
}

}  // namespace kopa
