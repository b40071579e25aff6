// The memory side of UniqueFd: a descriptor of MemoryFiles. Every file
// there is a regular one, so opening one refuses nothing but a missing
// name.
#include "progress/unique_fd.h"

#include <cerrno>

#include "progress/memory/memory_files.h"

namespace kopa {

UniqueFd::~UniqueFd() {
    if (fd >= 0) MemoryFiles::Close(fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) MemoryFiles::Close(fd);
        fd = other.Release();
    }
    return *this;
}

UniqueFd UniqueFd::OpenRegular(const char* path, int flags, std::error_code& error,
                               struct stat* st) {
    UniqueFd opened(MemoryFiles::Open(path, flags));
    if (!opened) {
        error = {errno, std::generic_category()};
        return opened;
    }
    if (st != nullptr) MemoryFiles::Status(opened.Get(), *st);
    error.clear();
    return opened;
}

// Names in memory are whole paths: there are no folder descriptors.
UniqueFd UniqueFd::OpenRegularAt(int, const char* name, int flags, std::error_code& error,
                                 struct stat* st) {
    return OpenRegular(name, flags, error, st);
}

int UniqueFd::Close() {
    if (fd < 0) return 0;
    return MemoryFiles::Close(Release()) == 0 ? 0 : errno;
}

}  // namespace kopa
