/*
 * Passes ownership of a descriptor between objects, a negative one meaning that nothing is owned,
 * and hands out opened files only once their status shows them to be regular.
 */
#include "progress/unique_fd.h"

#include <fcntl.h>

#include <cerrno>

#include "progress/file_calls.h"
#include "progress/progress_error.h"

namespace kopa {

UniqueFd::~UniqueFd() {
    if (fd >= 0) FileCalls::Close(fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this check a move onto itself would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd >= 0) FileCalls::Close(fd);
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
    // The checks below need a status to fill even when the caller wants none.
    if (st == nullptr) st = &own;
    UniqueFd fd = FileCalls::Open(folder, name, flags, error, *st);
    if (!fd) return fd;
    // The check of the open file, which holds whatever its name leads to
    // meanwhile.
    if (const std::error_code status = FileCalls::Status(fd.Get(), *st)) {
        error = status;
        return {};
    }
    if (!S_ISREG(st->st_mode)) {
        error = NotRegular(*st);
        // The file just opened is closed by the destructor of fd on this return.
        return {};
    }
    // Clears whatever an earlier call left in the caller's error.
    error.clear();
    return fd;
}

std::error_code UniqueFd::NotRegular(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? std::error_code(EISDIR, std::generic_category())
                               : make_error_code(ProgressError::NotARegularFile);
}

int UniqueFd::Close() {
    if (fd < 0) return 0;
    // Released first, so the destructor does not close the same number again, even if this close
    // fails.
    return FileCalls::Close(Release());
}

}  // namespace kopa
