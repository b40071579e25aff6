#include "progress/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "progress/progress_error.h"

namespace kopa {

UniqueFd::~UniqueFd() {
    if (fd >= 0) ::close(fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = other.Release();
    }
    return *this;
}

UniqueFd UniqueFd::OpenRegular(const char* path, int flags, std::error_code& error,
                               struct stat* st) {
    UniqueFd fd(::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        error = {errno, std::generic_category()};
        return fd;
    }
    struct stat own {};
    if (st == nullptr) st = &own;
    if (::fstat(fd.Get(), st) != 0) {
        error = {errno, std::generic_category()};
        return {};
    }
    if (!S_ISREG(st->st_mode)) {
        error = S_ISDIR(st->st_mode) ? std::error_code(EISDIR, std::generic_category())
                                     : make_error_code(ProgressError::NotARegularFile);
        return {};
    }
    error.clear();
    return fd;
}

int UniqueFd::Release() {
    const int released = fd;
    fd = -1;
    return released;
}

int UniqueFd::Close() {
    if (fd < 0) return 0;
    const int closing = Release();
    return ::close(closing) == 0 ? 0 : errno;
}

}  // namespace kopa
