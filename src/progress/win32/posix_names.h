#pragma once

// The few POSIX names the shared progress code and its headers use, given
// their Windows meaning, for the Windows build only (the build includes this
// ahead of every file of the core). Windows has no user ids: a file's owner
// is in its security descriptor, which the folder's permissions already
// guard, so every file counts as the player's own (uid 0 here) and the
// checks by owner hold trivially. No call here touches a file: fstatat, the
// one stat by folder the shared code makes, finds nothing, and the Win32
// side of the units (src/progress/win32/) does the real work.

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

using uid_t = unsigned int;

inline uid_t geteuid() {
    return 0;
}

#ifndef AT_FDCWD
#define AT_FDCWD (-100)
#endif
#ifndef AT_SYMLINK_NOFOLLOW
#define AT_SYMLINK_NOFOLLOW 0x100
#endif

inline int fstatat(int, const char*, struct stat*, int) {
    errno = ENOSYS;
    return -1;
}
