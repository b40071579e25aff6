#pragma once

#include <stdlib.h>
#include <sys/mount.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kopa::test {

// A fresh directory of a test's own under the system's temporary directory,
// removed with everything in it at the end unless kept. Whatever a test
// mounted inside it (named with Mounted) is unmounted first, newest first,
// and every folder and file in it is given back its owner's permissions, so
// that one a test made unreadable or read-only goes too.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "kopa-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        path = pattern;
    }
    ~TempDir() {
        if (kept) return;
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto entry = fs::recursive_directory_iterator(path, ignored);
             entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
            if (!entry->is_symlink(ignored))
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add,
                                ignored);
        }
        fs::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    // Leaves the directory and what it holds in place, to be looked at.
    void Keep() { kept = true; }
    // Something is mounted at `point` inside the directory: it is unmounted
    // before the directory is removed.
    void Mounted(const std::filesystem::path& point) { mounts.push_back(point); }

    std::filesystem::path path;

  private:
    bool kept = false;
    std::vector<std::filesystem::path> mounts;
};

}  // namespace kopa::test
