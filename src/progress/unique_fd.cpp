#include "progress/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "progress/progress_error.h"

namespace kopa {

namespace {

std::error_code NotRegular(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? std::error_code(EISDIR, std::generic_category())
                               : make_error_code(ProgressError::NotARegularFile);
}

}  // namespace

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
    return OpenRegularAt(AT_FDCWD, path, flags, error, st);
}

UniqueFd UniqueFd::OpenRegularAt(int folder, const char* name, int flags, std::error_code& error,
                                 struct stat* st) {
    struct stat own {};
    if (st == nullptr) st = &own;
    // What is plainly no regular file is not opened at all (opening a device
    // may do something); the check of the open file below is the one that
    // holds whatever changes meanwhile.
    if (::fstatat(folder, name, st, 0) == 0 && !S_ISREG(st->st_mode)) {
        error = NotRegular(*st);
        return {};
    }
    UniqueFd fd(::openat(folder, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd) {
        error = {errno, std::generic_category()};
        return fd;
    }
    if (::fstat(fd.Get(), st) != 0) {
        error = {errno, std::generic_category()};
        return {};
    }
    if (!S_ISREG(st->st_mode)) {
        error = NotRegular(*st);
        return {};
    }
    error.clear();
    return fd;
}

int UniqueFd::Close() {
    if (fd < 0) return 0;
    const int closing = Release();
    return ::close(closing) == 0 ? 0 : errno;
}

}  // namespace kopa
