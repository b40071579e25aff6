// The memory side of FileLock: the page's memory has no locks. Only the
// tab's own engine ever opens its files, one call at a time; the tabs share
// the record through the page's storage, whose records the session merges.
#include "progress/file_lock.h"

namespace kopa {

FileLock::FileLock(int descriptor, Kind, std::chrono::milliseconds)
    : fd(descriptor), state(State::Unsupported) {}

FileLock::~FileLock() = default;

}  // namespace kopa
