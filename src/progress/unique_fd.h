#pragma once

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

    int Get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release();
    // Closes the descriptor now; the errno of a failed close, or 0.
    int Close();

  private:
    int fd = -1;
};

}  // namespace kopa
