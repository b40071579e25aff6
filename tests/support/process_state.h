#pragma once

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace kopa::test {

// Changes of the test process's own state that are undone when the scope
// ends, however it ends (an assertion that fails returns early).

// The umask.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t saved;
};

// The soft limit on the size of files the process writes, with SIGXFSZ
// ignored meanwhile so that going over it fails a write instead of ending
// the test process.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        handler = std::signal(SIGXFSZ, SIG_IGN);
        active = ::getrlimit(RLIMIT_FSIZE, &saved) == 0;
        rlimit small = saved;
        small.rlim_cur = bytes;
        active = active && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~ScopedFileSizeLimit() {
        if (active) ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // Whether the limit is in force.
    bool Active() const { return active; }

  private:
    rlimit saved{};
    bool active = false;
    void (*handler)(int) = SIG_DFL;
};

}  // namespace kopa::test
