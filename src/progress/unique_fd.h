#pragma once

#include <sys/stat.h>

#include <system_error>

namespace kopa {

// Owns one open file descriptor and closes it when it goes out of scope.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor) : fd(descriptor) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    // Opens a file that must be regular without ever waiting, as opening a
    // FIFO would; anything else is refused (EISDIR for a folder,
    // ProgressError::NotARegularFile otherwise). `st`, when given, receives
    // the file's status.
    // `path` is looked up by the system, which follows links as it does for
    // any program (and refuses what it protects against). With O_CREAT in
    // `flags` a missing file is made, with mode 0666 less the umask.
    static UniqueFd OpenRegular(const char* path, int flags, std::error_code& error,
                                struct stat* st = nullptr);
    // The same for `name` in the folder open as `folder`.
    static UniqueFd OpenRegularAt(int folder, const char* name, int flags, std::error_code& error,
                                  struct stat* st = nullptr);

    // Why a file of status `st` is no regular file: EISDIR for a folder,
    // ProgressError::NotARegularFile otherwise.
    static std::error_code NotRegular(const struct stat& st);

    int Get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release() {
        const int released = fd;
        fd = -1;
        return released;
    }
    // Closes the descriptor now; the errno of a failed close, or 0.
    int Close();

  private:
    int fd = -1;
};

}  // namespace kopa
