#include "progress/progress_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/types.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "progress/progress_codec.h"

namespace kopa {

namespace {

// Bytes asked for in the one read of the file; only the first 160 count.
constexpr std::size_t ReadRequest = 255;

ProgressFile::SaveResult Failure(const std::string& path, int error) {
    std::string message = path;
    message.append(" を保存できませんでした: ");
    message.append(std::strerror(error));
    return {false, message};
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies everything of `from` after its first `offset` bytes to the end of `to`.
bool CopyTail(int from, off_t offset, int to) {
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!WriteAll(to, buffer, static_cast<std::size_t>(n))) return false;
        offset += n;
    }
}

// The permissions a new file gets from the process's umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the rename itself durable; a file system that cannot sync a directory
// has still done the rename, so a failure here is not the save's.
void SyncDirectory(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) dir = std::filesystem::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) != 0) {
        // nothing more to do: see above
    }
    ::close(fd);
}

// The name of a save's temporary file beside `base`: base + ".XXXXXX", as
// mkstemp fills it in.
bool IsTemporaryOf(const std::string& name, const std::string& base) {
    if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0) return false;
    if (name[base.size()] != '.') return false;
    for (std::size_t i = base.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!(('0' <= c && c <= '9') || ('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z')))
            return false;
    }
    return true;
}

// Removes the temporary files of saves that were killed before they could
// rename or remove them. A save holds a lock on its temporary file until it
// is done, so a file whose lock can be had belongs to no save under way.
void RemoveLeftovers(const std::string& path) {
    const std::filesystem::path file(path);
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = std::filesystem::path(".");
    const std::string base = file.filename().string();
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    const int dirFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryOf(name, base)) continue;
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(listing);
}

// Writes `bytes`, then the old file's bytes after the same length, to a new
// file beside `path` and renames it over `path`.
ProgressFile::SaveResult ReplaceFile(const std::string& path, const ProgressCodec::Bytes& bytes) {
    const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (old < 0 && errno != ENOENT) return Failure(path, errno);
    mode_t mode = NewFileMode();
    struct stat oldStat {};
    if (old >= 0) {
        if (::fstat(old, &oldStat) != 0) {
            const int error = errno;
            ::close(old);
            return Failure(path, error);
        }
        if (S_ISDIR(oldStat.st_mode)) {
            ::close(old);
            return Failure(path, EISDIR);
        }
        mode = oldStat.st_mode & 07777;
    }

    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (old >= 0) ::close(old);
        return Failure(path, error);
    }
    // Marks the file as this save's until it is closed (see RemoveLeftovers);
    // where there are no locks, leftovers just stay.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // nothing more to do: see above
    }

    bool written = WriteAll(fd, bytes.data(), bytes.size());
    if (written && old >= 0) written = CopyTail(old, static_cast<off_t>(bytes.size()), fd);
    int error = written ? 0 : errno;
    if (old >= 0) ::close(old);
    if (written && ::fchmod(fd, mode) != 0) {
        // keeps mkstemp's owner-only permissions; the save is still good
    }
    if (written && ::fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return Failure(path, error);
    }
    SyncDirectory(path);
    RemoveLeftovers(path);
    return {};
}

}  // namespace

ProgressFile::SaveResult ProgressFile::Save(const ProgressCodec::Values& values,
                                            RandomSource& random, const std::string& path) {
    return ReplaceFile(path, ProgressCodec::Encode(values, random));
}

ProgressFile::LoadResult ProgressFile::Load(ProgressCodec::Values& values, RandomSource& random,
                                            const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return LoadResult::Ignored;
        return Save(values, random, path).ok ? LoadResult::WroteDefaults : LoadResult::SaveFailed;
    }

    // One request for up to 255 bytes, finished if the system hands them over
    // in parts.
    unsigned char buffer[ReadRequest + 1];
    std::size_t size = 0;
    bool failed = false;
    while (size < ReadRequest) {
        const ssize_t n = ::read(fd, buffer + size, ReadRequest - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed) return LoadResult::Ignored;
    if (size == 0)
        return Save(values, random, path).ok ? LoadResult::WroteDefaults : LoadResult::SaveFailed;

    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(buffer, size);
    if (decoded.verdict != ProgressCodec::Verdict::Sound) return LoadResult::Ignored;
    values = decoded.values;
    return LoadResult::Applied;
}

}  // namespace kopa
