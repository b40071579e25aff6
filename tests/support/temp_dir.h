#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kopa::test {

// A fresh directory of a test's own under the system's temporary directory,
// removed with everything in it at the end unless kept.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "kopa-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!kept) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    // Leaves the directory and what it holds in place, to be looked at.
    void Keep() { kept = true; }

    std::filesystem::path path;

  private:
    bool kept = false;
};

}  // namespace kopa::test
