#pragma once

#include <system_error>

namespace kopa {

// Why the progress file could not be saved, where no errno says it.
enum class ProgressError {
    NotARegularFile = 1,  // a FIFO, device or socket stands at the file's name
    AnotherCopySaving,    // another running copy holds the lock: the save waits its turn
    ForeignLink,          // another user's link leads to a file that is not that user's
    NoBackupName,         // other users' files take every name the backup could have
};

const std::error_category& ProgressErrorCategory();
std::error_code make_error_code(ProgressError error);

}  // namespace kopa

template <>
struct std::is_error_code_enum<kopa::ProgressError> : std::true_type {};
