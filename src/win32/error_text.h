#pragma once

#include <string>
#include <system_error>

namespace kopa {

// Why a file could not be read or written, in the player's words (Japanese),
// for the program's message boxes.
class ErrorText {
  public:
    // An error of the progress code (errno values and the game's own).
    static std::wstring Reason(const std::error_code& error);
    // A Win32 error code, as the system words it.
    static std::wstring SystemReason(unsigned long code);
};

}  // namespace kopa
