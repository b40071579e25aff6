#include "progress/unique_fd.h"

#include <unistd.h>

#include <cerrno>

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
