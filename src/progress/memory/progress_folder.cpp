// The memory side of ProgressFolder. MemoryFiles has one flat folder of
// whole paths, no links and no owners: the folder is the name's part up to
// its last '/', and every file in it is the player's own with one name. A
// save's new file is written whole under its own name at once, as nothing
// else runs meanwhile, so no save ever leaves a temporary file behind.
#include "progress/progress_folder.h"

#include <fcntl.h>

#include <cerrno>

#include "progress/memory/memory_files.h"
#include "progress/record_io.h"

namespace kopa {

ProgressFolder::ProgressFolder(const std::string& path, std::error_code& error) {
    const std::size_t slash = path.rfind('/') + 1;  // 0 for a bare name
    folderName = path.substr(0, slash);
    base = path.substr(slash);
    error.clear();
    if (base.empty() || base == "." || base == "..") error = {EISDIR, std::generic_category()};
}

std::string ProgressFolder::Resolve(const std::string& path, std::error_code& error) {
    error.clear();
    return path;
}

UniqueFd ProgressFolder::Open(int flags, std::error_code& error, struct stat* st) const {
    return UniqueFd::OpenRegular((folderName + base).c_str(), flags, error, st);
}

std::error_code ProgressFolder::Create(const unsigned char* bytes, std::size_t size) const {
    std::error_code error;
    UniqueFd file =
        UniqueFd::OpenRegular((folderName + base).c_str(), O_RDWR | O_CREAT | O_EXCL, error);
    if (!file) return error;
    error = RecordIo::WriteDurably(file.Get(), bytes, size);
    if (error) MemoryFiles::Remove(folderName + base);
    return error;
}

UniqueFd ProgressFolder::OpenOwn(const std::string& name, int flags, bool, uid_t) const {
    return UniqueFd(MemoryFiles::Open(folderName + name, flags & O_ACCMODE));
}

UniqueFd ProgressFolder::MakeOwn(const std::string& name) const {
    return UniqueFd(MemoryFiles::Open(folderName + name, O_WRONLY | O_CREAT | O_EXCL));
}

void ProgressFolder::RemoveOwn(const std::string& name, uid_t) const {
    MemoryFiles::Remove(folderName + name);
}

void ProgressFolder::GiveToOwner(int) const {}

void ProgressFolder::GiveTo(int, uid_t) const {}

bool ProgressFolder::Holds(const std::string& name, const struct stat& st) const {
    struct stat entry {};
    return MemoryFiles::Status(folderName + name, entry) && entry.st_ino == st.st_ino;
}

void ProgressFolder::RemoveLeftovers() const {}

void ProgressFolder::Sync() const {}

}  // namespace kopa
