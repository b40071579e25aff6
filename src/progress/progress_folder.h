#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <system_error>

#include "progress/unique_fd.h"

namespace kopa {

// The folder that holds the progress file itself, and what the saves keep
// there beside it. The name given is followed through its links to the
// file they lead to (or, for a link to nothing, to the name it would be
// made at), so that the backup and the temporary files sit beside the file,
// whichever name it was reached by. Everything is then looked up relative
// to the folder opened once, and the file's own name is opened without
// following links, so that all is in the one folder even while names
// change. The folder need not be readable: one the player may write in but
// not list works too.
//
// A link of another user is followed only to a file of that same user,
// never to a file of a third one (the player's, or root's when root runs
// the game): in any folder, as the system does in sticky ones. Such a name
// fails as one the player may not open (EACCES).
class ProgressFolder {
  public:
    // The folder of the file `path` leads to (the current one for a bare
    // name); `error` says why there is none.
    ProgressFolder(const std::string& path, std::error_code& error);

    // The path of the file that `path` leads to: its links followed, each
    // target taken relative to its link's folder. ELOOP after 40 links.
    static std::string Resolve(const std::string& path, std::error_code& error);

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
    // or of user `also` (the record's owner; for the backups) and, with
    // `oneName`, one that has no other name, never following a link: the
    // only kind of file the saves make or remove.
    UniqueFd OpenOwn(const std::string& name, int flags, bool oneName, uid_t also) const;
    UniqueFd OpenOwn(const std::string& name, int flags, bool oneName) const {
        return OpenOwn(name, flags, oneName, ::geteuid());
    }
    // Makes `name` in the folder: a new file, open for writing, that only
    // the player may open, never made through a link nor over anything that
    // has the name (errno EEXIST then, and why otherwise, when it fails).
    UniqueFd MakeOwn(const std::string& name) const;
    // Removes `name` if it is a regular file of this user's or of `also`.
    void RemoveOwn(const std::string& name, uid_t also) const;
    // Run by root in another user's folder: gives the file open as `file`,
    // just made in it, to the folder's owner, as if that user had made it.
    void GiveToOwner(int file) const;
    // Run by root: gives the file open as `file`, just made in the folder,
    // to user `owner` unless that is root.
    void GiveTo(int file, uid_t owner) const;
    // Whether `name` is the name of a file in the folder of the entry `st`.
    bool Holds(const std::string& name, const struct stat& st) const;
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
    // A fresh temporary name of a save of `base`, its letters drawn anew.
    static std::string NewTemporaryName(const std::string& base);

  private:
    UniqueFd Listing() const;

    std::string base;
    // The folder as named, ending in its separator: what a system without
    // folder descriptors (Windows) opens its files by.
    std::string folderName;
    UniqueFd fd;
    struct stat self {};
};

}  // namespace kopa
