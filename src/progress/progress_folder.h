#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <system_error>

#include "progress/unique_fd.h"

namespace kopa {

// The folder that holds the progress file's name, and what the saves keep
// there beside it. Everything is looked up relative to the folder opened
// once, so that the file, its backup and its temporary files are all in the
// one folder even while its name changes. The folder need not be readable:
// one the player may write in but not list works too.
class ProgressFolder {
  public:
    // The folder of `path` (the current one for a bare name); `error` says
    // why there is none.
    ProgressFolder(const std::string& path, std::error_code& error);

    // The file's name in the folder.
    const std::string& Base() const { return base; }
    int Fd() const { return fd.Get(); }

    // Opens the file (as UniqueFd::OpenRegularAt does).
    UniqueFd Open(int flags, std::error_code& error, struct stat* st = nullptr) const;
    // Makes the file with these bytes where nothing has its name: written to
    // a temporary file beside it, which then takes the name, but never over
    // anything that has it (EEXIST, also for a link to nothing).
    std::error_code Create(const unsigned char* bytes, std::size_t size) const;
    // Opens `name` in the folder only if it is a regular file of this user's
    // (and, with `oneName`, one that has no other name), never following a
    // link: the only kind of file the saves make or remove.
    UniqueFd OpenOwn(const std::string& name, int flags, bool oneName) const;
    // Removes `name` if it is a regular file of this user's.
    void RemoveOwn(const std::string& name) const;
    // Removes the temporary files of saves that were killed before they gave
    // them the file's name: files of exactly the temporary form, regular,
    // this user's, and not locked by a save under way. Nothing happens in a
    // folder that cannot be listed.
    void RemoveLeftovers() const;
    // Makes the folder's entries durable, where the folder can be synced.
    void Sync() const;

    // A hidden name beside the file named `base` that ends in `suffix`: "."
    // then `base`, cut short where the whole would be longer than a name
    // may be, then `suffix`.
    static std::string SideName(const std::string& base, const std::string& suffix);
    // Whether `name` is the name of a temporary file of a save of `base`.
    static bool IsTemporaryName(const std::string& name, const std::string& base);

  private:
    UniqueFd Listing() const;

    std::string base;
    UniqueFd fd;
};

}  // namespace kopa
