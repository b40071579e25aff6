#include "progress/progress_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/types.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include "progress/progress_codec.h"
#include "progress/progress_error.h"
#include "progress/unique_fd.h"

namespace kopa {

namespace {

namespace fs = std::filesystem;

// Bytes asked for in the one read of the file; only the first 160 count.
constexpr std::size_t ReadRequest = 255;
// What a temporary file's name adds to the file's: "." + name + Marker + six
// letters or digits. The leading dot hides it, the marker is the game's own.
constexpr const char* Marker = ".kopa-save.";
constexpr std::size_t RandomPart = 6;
// Above this much data after its 162nd byte, a file is written in place
// rather than copied, so that a save never takes noticeably long.
constexpr off_t LargeTail = 1 << 20;
// How long a save waits for other running copies' saves to end; only a copy
// stopped in the middle of its save holds the lock for longer.
constexpr auto LockPatience = std::chrono::seconds(3);
// Links followed at most before the name counts as a loop, as for open().
constexpr int MostLinks = 40;

std::error_code Errno(int value) {
    return {value, std::generic_category()};
}
std::error_code LastErrno() {
    return Errno(errno);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

bool WriteAllAt(int fd, const unsigned char* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Where the data at or after `at` begins (`data`), or the hole after it
// (!`data`); -1 with EINVAL where the system cannot tell (the web page's
// memory file system).
off_t SeekExtent(int fd, off_t at, bool data) {
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    return ::lseek(fd, at, data ? SEEK_DATA : SEEK_HOLE);
#else
    (void)fd;
    (void)at;
    (void)data;
    errno = EINVAL;
    return -1;
#endif
}

// Copies the bytes from `start` to `end` of `from` to the same places in
// `to`, visiting only the parts that hold data, so that holes stay holes.
bool CopyRange(int from, off_t start, off_t end, int to) {
    unsigned char buffer[65536];
    off_t at = start;
    while (at < end) {
        off_t data = SeekExtent(from, at, true);
        off_t hole = end;
        if (data < 0) {
            if (errno == ENXIO) break;  // only a hole is left
            if (errno != EINVAL) return false;
            data = at;  // no holes known here: copy it all
        } else {
            hole = SeekExtent(from, data, false);
            if (hole < 0) hole = end;
        }
        if (data >= end) break;
        hole = std::min(hole, end);
        while (data < hole) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<off_t>(hole - data, sizeof buffer));
            const ssize_t n = ::pread(from, buffer, want, data);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) return true;  // the file got shorter: keep what there was
            if (!WriteAllAt(to, buffer, static_cast<std::size_t>(n), data)) return false;
            data += n;
        }
        at = hole;
    }
    return true;
}

// Reads what a sound file holds, if it is one.
bool ReadSound(int fd, ProgressCodec::Values& values, bool& failed) {
    unsigned char buffer[ReadRequest + 1];
    std::size_t size = 0;
    failed = false;
    while (size < ReadRequest) {
        const ssize_t n = ::pread(fd, buffer + size, ReadRequest - size, static_cast<off_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    if (failed || size == 0) return false;
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(buffer, size);
    if (decoded.verdict != ProgressCodec::Verdict::Sound) return false;
    values = decoded.values;
    return true;
}

// The largest file this process may write, as the file size limit has it.
off_t SizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<off_t>::max();
    return static_cast<off_t>(
        std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(std::numeric_limits<off_t>::max())));
}

// The folder of the file, opened for its lock, its listing and its sync. A
// folder that cannot be read is left unopened: saves there run unlocked.
class Folder {
  public:
    Folder(const fs::path& file, std::error_code& error) {
        dir = file.parent_path();
        if (dir.empty()) dir = fs::path(".");
        fd = UniqueFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        error.clear();
        if (!fd) return;
        // One save at a time among the running copies; a copy that holds the
        // lock for long (stopped, say) makes this save fail, not wait.
        const auto until = std::chrono::steady_clock::now() + LockPatience;
        while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return;  // no locks here
            if (std::chrono::steady_clock::now() >= until) {
                error = Errno(EWOULDBLOCK);
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    const fs::path& Path() const { return dir; }

    // Removes the temporary files of saves that were killed before they
    // could rename or remove them: files of exactly the temporary form,
    // regular, this user's, and not locked by a save under way.
    void RemoveLeftovers(const std::string& base) const {
        if (!fd) return;
        const int listingFd = ::dup(fd.Get());
        if (listingFd < 0) return;
        DirStream listing(::fdopendir(listingFd));
        if (!listing) {
            ::close(listingFd);
            return;
        }
        ::rewinddir(listing.get());
        while (const dirent* entry = ::readdir(listing.get())) {
            const std::string name = entry->d_name;
            if (!ProgressFile::IsTemporaryName(name, base)) continue;
            UniqueFd leftover(::openat(fd.Get(), name.c_str(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (!leftover) continue;
            struct stat st {};
            if (::fstat(leftover.Get(), &st) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == ::geteuid() && ::flock(leftover.Get(), LOCK_EX | LOCK_NB) == 0)
                ::unlinkat(fd.Get(), name.c_str(), 0);
        }
    }

    // Makes a rename in the folder durable; a file system that cannot sync a
    // folder has still done the rename, so a failure here is not the save's.
    void Sync() const {
        if (fd) ::fsync(fd.Get());
    }

  private:
    fs::path dir;
    UniqueFd fd;
};

// A fresh temporary file beside the file, locked as this save's until it is
// closed, so that no other save takes it for a leftover.
UniqueFd MakeTemporary(const Folder& folder, const std::string& base, mode_t mode,
                       std::string& name, std::error_code& error) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 names{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof Letters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = "." + base + Marker;
        for (std::size_t i = 0; i < RandomPart; ++i) name.push_back(Letters[pick(names)]);
        const std::string path = (folder.Path() / name).string();
        UniqueFd fd(::open(path.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
        if (fd) {
            // Where there are no locks, the folder's lock alone keeps saves apart.
            ::flock(fd.Get(), LOCK_EX | LOCK_NB);
            error.clear();
            return fd;
        }
        if (errno != EEXIST) break;
    }
    error = LastErrno();
    return {};
}

// Writes the 162 bytes over the start of the open file, leaving the rest of
// it, and syncs them.
std::error_code WriteInPlace(int fd, const ProgressCodec::Bytes& bytes) {
    if (SizeLimit() < static_cast<off_t>(bytes.size())) return Errno(EFBIG);
    if (!WriteAllAt(fd, bytes.data(), bytes.size(), 0)) return LastErrno();
    if (::fsync(fd) != 0) return LastErrno();
    return {};
}

// The save itself, under the folder's lock.
std::error_code SaveLocked(const ProgressCodec::Values& values, RandomSource& random,
                           const std::string& target, const Folder& folder) {
    const std::string base = fs::path(target).filename().string();
    folder.RemoveLeftovers(base);

    // The file as the game's write would find it: it must be a regular file
    // the player may write, or not be there at all.
    UniqueFd writer;
    struct stat old {};
    bool exists = false;
    {
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return Errno(EISDIR);
            if (!S_ISREG(st.st_mode)) return ProgressError::NotARegularFile;
            std::error_code error;
            writer = UniqueFd::OpenRegular(target.c_str(), O_WRONLY, error, &old);
            if (error) return error;
            exists = true;
        } else if (errno != ENOENT) {
            return LastErrno();
        }
    }

    // What it holds, read under the lock: another copy may have saved since.
    ProgressCodec::Values merged = values;
    UniqueFd reader;
    if (exists) {
        std::error_code error;
        struct stat st {};
        reader = UniqueFd::OpenRegular(target.c_str(), O_RDONLY, error, &st);
        if (reader && (st.st_dev != old.st_dev || st.st_ino != old.st_ino)) reader = UniqueFd();
        ProgressCodec::Values held;
        bool failed = false;
        if (reader && ReadSound(reader.Get(), held, failed))
            merged = ProgressFile::Merge(values, held);
    }
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(merged, random);
    const off_t size = std::max<off_t>(exists ? old.st_size : 0, static_cast<off_t>(bytes.size()));

    bool inPlace = exists && (!reader || size > SizeLimit() ||
                              static_cast<off_t>(old.st_blocks) * 512 > LargeTail + 4096);
    std::string temporaryName;
    UniqueFd temporary;
    if (!inPlace) {
        if (size > SizeLimit()) return Errno(EFBIG);
        std::error_code error;
        temporary = MakeTemporary(folder, base, exists ? 0600 : 0666, temporaryName, error);
        if (!temporary) {
            // A folder the player may not write in: the file itself may still be.
            if (!exists || (error != std::errc::permission_denied &&
                            error != std::errc::operation_not_permitted))
                return error;
            inPlace = true;
        }
    }
    if (inPlace) {
        const std::error_code error = WriteInPlace(writer.Get(), bytes);
        folder.RemoveLeftovers(base);
        return error;
    }
    writer = UniqueFd();

    const std::string temporaryPath = (folder.Path() / temporaryName).string();
    std::error_code error;
    if (!WriteAllAt(temporary.Get(), bytes.data(), bytes.size(), 0)) error = LastErrno();
    if (!error && exists && old.st_size > static_cast<off_t>(bytes.size())) {
        if (!CopyRange(reader.Get(), static_cast<off_t>(bytes.size()), old.st_size,
                       temporary.Get()) ||
            ::ftruncate(temporary.Get(), old.st_size) != 0)
            error = LastErrno();
    }
    // A replaced file keeps its permissions; a new one has the umask's.
    if (!error && exists) ::fchmod(temporary.Get(), old.st_mode & 07777);
    if (!error && ::fsync(temporary.Get()) != 0) error = LastErrno();
    // The temporary file stays open, and so locked, until it has its name.
    if (!error && ::rename(temporaryPath.c_str(), target.c_str()) != 0) error = LastErrno();
    if (error) {
        ::unlink(temporaryPath.c_str());
        return error;
    }
    const int closeError = temporary.Close();
    (void)closeError;  // the data is synced and in place already
    folder.Sync();
    folder.RemoveLeftovers(base);
    return {};
}

}  // namespace

std::string ProgressFile::FinalTarget(const std::string& path, std::error_code& error) {
    error.clear();
    fs::path current(path);
    for (int links = 0; links <= MostLinks; ++links) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current.string();
        std::string target(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 256, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) {
            error = LastErrno();
            return path;
        }
        target.resize(static_cast<std::size_t>(n));
        const fs::path next(target);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = Errno(ELOOP);
    return path;
}

bool ProgressFile::IsTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + Marker;
    if (name.size() != prefix.size() + RandomPart || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return ('0' <= c && c <= '9') || ('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z');
        });
}

ProgressCodec::Values ProgressFile::Merge(const ProgressCodec::Values& ours,
                                          const ProgressCodec::Values& held) {
    ProgressCodec::Values merged = ours;
    merged.record.clearedLevels = std::max(ours.record.clearedLevels, held.record.clearedLevels);
    for (int level = 0; level < LevelCount; ++level)
        merged.best[level] = std::max(ours.best[level], held.best[level]);
    return merged;
}

ProgressFile::SaveResult ProgressFile::Save(const ProgressCodec::Values& values,
                                            RandomSource& random, const std::string& path) {
    std::error_code error;
    const std::string target = FinalTarget(path, error);
    if (error) return {path, error};
    const Folder folder(target, error);
    if (error) return {path, error};
    return {path, SaveLocked(values, random, target, folder)};
}

ProgressFile::LoadResult ProgressFile::Load(ProgressCodec::Values& values, RandomSource& random,
                                            const std::string& path) {
    std::error_code error;
    const std::string target = FinalTarget(path, error);
    if (error) return LoadResult::Ignored;
    std::error_code lockError;
    const Folder folder(target, lockError);
    if (!lockError) folder.RemoveLeftovers(fs::path(target).filename().string());

    const UniqueFd fd = UniqueFd::OpenRegular(target.c_str(), O_RDONLY, error);
    if (!fd) {
        if (error != std::errc::no_such_file_or_directory) return LoadResult::Ignored;
    } else {
        bool failed = false;
        if (ReadSound(fd.Get(), values, failed)) return LoadResult::Applied;
        struct stat st {};
        if (failed || ::fstat(fd.Get(), &st) != 0 || st.st_size != 0) return LoadResult::Ignored;
    }
    // No file, or an empty one: the values in memory are written.
    if (lockError) return LoadResult::SaveFailed;
    return SaveLocked(values, random, target, folder) ? LoadResult::SaveFailed
                                                      : LoadResult::WroteDefaults;
}

}  // namespace kopa
