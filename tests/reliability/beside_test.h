#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace kopa::test {

// A program built into the same folder as the running test binary.
inline std::filesystem::path BesideTest(const std::string& name) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return name;
    self[n] = '\0';
    return std::filesystem::path(self).parent_path() / name;
}

}  // namespace kopa::test
