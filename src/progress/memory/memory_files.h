#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace kopa {

// The web page's files: brb.dat and what its saves keep beside it, held in
// the page's memory, which is all the page ever needs (it moves the record
// to and from its local storage itself). One engine runs in a tab and
// nothing else opens these files, so there are no links, owners, locks or
// half-made files: a name is a whole path and stands for one file. A
// descriptor is a small number, as on POSIX, so that the progress code
// above keeps one kind of file. Errors are errno values, set where a call
// returns -1 or false.
class MemoryFiles {
  public:
    // Opens `name` with open(2)'s flags (O_RDONLY, O_WRONLY or O_RDWR):
    // O_CREAT makes a missing file, O_EXCL with it refuses one that is
    // there (EEXIST), O_TRUNC empties it. A descriptor, or -1 (ENOENT).
    static int Open(const std::string& name, int flags);
    // -1 (EBADF) for a descriptor that is not open.
    static int Close(int fd);
    // A regular file of mode 0600 with one name, its size and a number of
    // its own; false (EBADF, ENOENT) when there is none.
    static bool Status(int fd, struct stat& st);
    static bool Status(const std::string& name, struct stat& st);
    // Up to `size` bytes from `offset`: how many, or -1 (EBADF) unless open
    // for reading.
    static ssize_t Read(int fd, unsigned char* bytes, std::size_t size, off_t offset);
    // The bytes at `offset`, the file growing as needed: `size`, or -1
    // (EBADF) unless open for writing.
    static ssize_t Write(int fd, const unsigned char* bytes, std::size_t size, off_t offset);
    // Removes the name; a file still open stays for its descriptors until
    // they close. False (ENOENT) when nothing has it.
    static bool Remove(const std::string& name);
};

}  // namespace kopa
