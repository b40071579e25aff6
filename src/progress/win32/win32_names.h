#pragma once

#include <string>
#include <system_error>

namespace kopa {

// What the Win32 side of the progress file shares: the game's names (UTF-8)
// as the system's (UTF-16), descriptors' handles, and the system's errors as the errno values the
// rest of the progress code compares with.
class Win32Names {
  public:
    static std::wstring Widen(const std::string& utf8);
    static std::string Narrow(const std::wstring& utf16);
    // The handle beneath a C run-time descriptor (INVALID_HANDLE_VALUE for
    // none), as a void pointer, which a HANDLE is.
    static void* HandleOf(int fd);
    // The calling thread's last Win32 error as a generic (errno) error.
    static std::error_code LastError();
    // A Win32 error code as a generic (errno) error.
    static std::error_code FromWin32(unsigned long code);
};

}  // namespace kopa
