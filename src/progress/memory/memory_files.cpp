/*
 * Keeps files as byte vectors in one static store with two lists, one of names and one of
 * descriptors. Open looks a name up, makes the file where the flags ask for it, and puts a shared
 * pointer to it in a descriptor slot; the calls that take a descriptor go back to the file through
 * Find. Both lists share ownership, so a file's bytes live until its name is removed and its last
 * descriptor is closed.
 */
#include "progress/memory/memory_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace kopa {

namespace {

struct File {
    std::vector<unsigned char> bytes;
    // Counted up from 1 and not reused after a removal, so ProgressFolder::Holds, which compares
    // only this number, can tell a new file from an old one of the same name.
    ino_t number = 0;
};

struct Opened {
    std::shared_ptr<File> file;  // none: a free descriptor
    int access = O_RDONLY;
};

struct Named {
    std::string name;
    std::shared_ptr<File> file;
};

// A handful of names at most (the record, a backup): a list does.
struct Store {
    std::vector<Named> names;
    std::vector<Opened> opened;
    ino_t lastNumber = 0;
};

// Descriptors start above the standard three, as they would on POSIX.
constexpr int FirstFd = 3;

Store& TheStore() {
    static Store store;
    return store;
}

// The file open as `fd`, if it is open and not only for `refused`
// (O_WRONLY to read it, O_RDONLY to write it); else none, with errno EBADF.
File* Find(int fd, int refused = -1) {
    std::vector<Opened>& opened = TheStore().opened;
    const auto index = static_cast<std::size_t>(fd - FirstFd);
    // The default `refused` of -1 equals no access mode, so Close and Status take a descriptor
    // opened in any mode.
    if (fd < FirstFd || index >= opened.size() || !opened[index].file ||
        opened[index].access == refused) {
        errno = EBADF;
        return nullptr;
    }
    return opened[index].file.get();
}

std::vector<Named>::iterator Lookup(const std::string& name) {
    std::vector<Named>& names = TheStore().names;
    return std::find_if(names.begin(), names.end(), [&](const Named& n) { return n.name == name; });
}

void Describe(const File& file, struct stat& st) {
    // Fields not set below stay 0, the owner and device among them.
    st = {};
    st.st_mode = S_IFREG | 0600;
    st.st_nlink = 1;
    st.st_ino = file.number;
    st.st_size = static_cast<off_t>(file.bytes.size());
}

}  // namespace

int MemoryFiles::Open(const std::string& name, int flags) {
    Store& store = TheStore();
    const auto named = Lookup(name);
    std::shared_ptr<File> file = named == store.names.end() ? nullptr : named->file;
    if (file && (flags & O_CREAT) && (flags & O_EXCL)) {
        errno = EEXIST;
        return -1;
    }
    if (!file) {
        if (!(flags & O_CREAT)) {
            errno = ENOENT;
            return -1;
        }
        file = std::make_shared<File>();
        file->number = ++store.lastNumber;
        store.names.push_back({name, file});
    }
    if (flags & O_TRUNC) file->bytes.clear();
    // The lowest free descriptor is used again: with 3 and 4 open, closing 3 makes the next Open
    // return 3.
    auto free = std::find_if(store.opened.begin(), store.opened.end(),
                             [](const Opened& o) { return !o.file; });
    if (free == store.opened.end()) free = store.opened.insert(free, Opened{});
    *free = {file, flags & O_ACCMODE};
    return FirstFd + static_cast<int>(free - store.opened.begin());
}

int MemoryFiles::Close(int fd) {
    if (Find(fd) == nullptr) return -1;
    // The slot is emptied, not erased, since erasing it would renumber the descriptors after it.
    TheStore().opened[static_cast<std::size_t>(fd - FirstFd)] = {};
    return 0;
}

bool MemoryFiles::Status(int fd, struct stat& st) {
    const File* file = Find(fd);
    if (file != nullptr) Describe(*file, st);
    return file != nullptr;
}

bool MemoryFiles::Status(const std::string& name, struct stat& st) {
    const auto named = Lookup(name);
    if (named == TheStore().names.end()) {
        errno = ENOENT;
        return false;
    }
    Describe(*named->file, st);
    return true;
}

ssize_t MemoryFiles::Read(int fd, unsigned char* bytes, std::size_t size, off_t offset) {
    const File* file = Find(fd, O_WRONLY);
    if (file == nullptr) return -1;
    // An offset past the end is cut to the size, so reading a 162-byte file at 200 gives 0 bytes,
    // not an error.
    const std::size_t from = std::min(file->bytes.size(), static_cast<std::size_t>(offset));
    const std::size_t n = std::min(size, file->bytes.size() - from);
    std::copy_n(file->bytes.begin() + static_cast<std::ptrdiff_t>(from), n, bytes);
    return static_cast<ssize_t>(n);
}

ssize_t MemoryFiles::Write(int fd, const unsigned char* bytes, std::size_t size, off_t offset) {
    File* file = Find(fd, O_RDONLY);
    if (file == nullptr) return -1;
    const auto at = static_cast<std::size_t>(offset);
    // The file only grows, and a gap is filled with zeros: 4 bytes written at 20 into a 10-byte
    // file make it 24 long, with bytes 10 to 19 zero.
    if (file->bytes.size() < at + size) file->bytes.resize(at + size);
    std::copy_n(bytes, size, file->bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return static_cast<ssize_t>(size);
}

bool MemoryFiles::Remove(const std::string& name) {
    const auto named = Lookup(name);
    if (named == TheStore().names.end()) {
        errno = ENOENT;
        return false;
    }
    TheStore().names.erase(named);
    return true;
}

}  // namespace kopa
