#include "progress/progress_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "progress/file_lock.h"
#include "progress/lock_folder.h"
#include "progress/progress_backup.h"
#include "progress/progress_error.h"
#include "progress/progress_folder.h"
#include "progress/progress_lock.h"
#include "progress/record_io.h"
#include "progress/unique_fd.h"

namespace kopa {

namespace {

// The file a save writes, open for reading and writing. A file the player
// may write but not read is refused like one the player may not write: a
// save that cannot merge with what it holds could only lower it.
struct Target {
    UniqueFd fd;
    struct stat st {};
};

Target OpenTarget(const ProgressFolder& folder, int create, std::error_code& error) {
    Target target;
    target.fd = folder.Open(O_RDWR | create, error, &target.st);
    return target;
}

std::optional<ProgressCodec::Values> Sound(const unsigned char* bytes, std::size_t size) {
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes, size);
    if (decoded.verdict != ProgressCodec::Verdict::Sound) return std::nullopt;
    return decoded.values;
}

std::optional<ProgressCodec::Values> Sound(const RecordIo::Head& head) {
    if (head.failed) return std::nullopt;
    return Sound(head.bytes.data(), head.bytes.size());
}

// What the file holds before a save writes over it.
struct Held {
    std::optional<ProgressCodec::Values> values;  // when the file or its backup is sound
    std::optional<ProgressCodec::Bytes> record;   // that sound record
    ProgressCodec::Bytes prior{};                 // the file's first bytes as they are
};

// The file's record, or the one its backup holds for it when it is torn.
Held ReadHeld(int fd, const ProgressBackup& backup) {
    Held held;
    const RecordIo::Head head = RecordIo::ReadHead(fd);
    std::copy_n(head.bytes.begin(), std::min(head.bytes.size(), held.prior.size()),
                held.prior.begin());
    if (Sound(head))
        held.record = held.prior;
    else
        held.record = backup.Read(head);
    if (held.record) held.values = Sound(held.record->data(), held.record->size());
    return held;
}

struct Written {
    std::error_code error;
    bool deferred = false;
    bool withoutBackup = false;
};

// The save of `values` to the file in `folder`, waiting at most `patience`
// for the lock.
Written SaveIn(const ProgressFolder& folder, const ProgressCodec::Values& values,
               RandomSource& random, std::chrono::milliseconds patience) {
    folder.RemoveLeftovers();
    std::error_code error;
    Target target = OpenTarget(folder, 0, error);
    if (error == std::errc::no_such_file_or_directory) {
        const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, random);
        error = folder.Create(bytes.data(), bytes.size());
        if (error != std::errc::file_exists) return {error};
        // Another copy made it first.
        target = OpenTarget(folder, 0, error);
    }
    if (error) return {error};

    const ProgressLock lock(target.fd.Get(), target.st, FileLock::Kind::Exclusive, patience);
    if (!lock.MayWrite()) return {make_error_code(ProgressError::AnotherCopySaving), true};
    const ProgressBackup backup(folder, target.st.st_uid);
    const Held held = ReadHeld(target.fd.Get(), backup);
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(
        held.values ? ProgressFile::Merge(values, *held.values) : values, random);
    Written written;
    // A backup the torn file still needs is kept until the new one is made.
    if (held.record)
        written.withoutBackup =
            backup.Make(*held.record, bytes, held.prior) == ProgressBackup::Made::NoName;
    written.error = RecordIo::WriteDurably(target.fd.Get(), bytes.data(), bytes.size());
    if (!written.error) backup.Remove();
    return written;
}

}  // namespace

bool ProgressFile::IsKeptFile(const std::string& path, const struct stat& file) {
    std::error_code error;
    const ProgressFolder folder(path, error);
    if (error) return false;
    if (folder.Holds(folder.Base(), file)) return true;
    for (int k = 0; k < ProgressBackup::NameCount; ++k)
        if (folder.Holds(ProgressBackup::NameFor(folder.Base(), k), file)) return true;
    struct stat record {};
    if (::fstatat(folder.Fd(), folder.Base().c_str(), &record, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return LockFolder::IsLockFile(-1, record, -1, file);
}

bool ProgressFile::IsTemporaryName(const std::string& name, const std::string& base) {
    return ProgressFolder::IsTemporaryName(name, base);
}

ProgressCodec::Values ProgressFile::Merge(const ProgressCodec::Values& ours,
                                          const ProgressCodec::Values& held) {
    // Starting from `ours` keeps the fields that are not compared. With 2 levels cleared here and
    // 3 in the file the result is 3; a best of -1 against 40 becomes 40.
    ProgressCodec::Values merged = ours;
    merged.record.clearedLevels = std::max(ours.record.clearedLevels, held.record.clearedLevels);
    for (int level = 0; level < LevelCount; ++level)
        merged.best[level] = std::max(ours.best[level], held.best[level]);
    return merged;
}

ProgressFile::SaveResult ProgressFile::Save(const ProgressCodec::Values& values,
                                            RandomSource& random, const std::string& path,
                                            std::chrono::milliseconds patience) {
    using Outcome = SaveResult::Outcome;
    std::error_code error;
    const ProgressFolder folder(path, error);
    if (error) return {Outcome::Failed, path, error};
    const Written written = SaveIn(folder, values, random, patience);
    const Outcome outcome = written.deferred ? Outcome::Deferred
                            : written.error  ? Outcome::Failed
                                             : Outcome::Saved;
    return {outcome, path, written.error, written.withoutBackup};
}

ProgressFile::LoadResult ProgressFile::Load(ProgressCodec::Values& values, RandomSource& random,
                                            const std::string& path) {
    std::error_code error;
    const ProgressFolder folder(path, error);
    if (error)
        return error == std::errc::no_such_file_or_directory ? LoadResult::SaveFailed
                                                             : LoadResult::Ignored;
    {
        struct stat st {};
        const UniqueFd fd = folder.Open(O_RDONLY, error, &st);
        if (!fd && error != std::errc::no_such_file_or_directory) {
            folder.RemoveLeftovers();
            return LoadResult::Ignored;
        }
        if (fd) {
            // Taken at once or not at all: the first picture never waits for
            // another copy. A record read while a save writes it is torn
            // between the two that save's backup knows, and the backup is
            // taken.
            const ProgressLock lock(fd.Get(), st, FileLock::Kind::Shared,
                                    std::chrono::milliseconds(0));
            const ProgressBackup backup(folder, st.st_uid);
            const RecordIo::Head head = RecordIo::ReadHead(fd.Get());
            std::optional<ProgressCodec::Values> sound = Sound(head);
            if (sound) {
                // A backup beside a sound file is a leftover of a save cut
                // short after its write, unless a save is under way: with
                // the lock had, none is.
                if (lock.MayWrite()) backup.Remove();
            } else if (const auto record = backup.Read(head)) {
                sound = Sound(record->data(), record->size());
            }
            if (sound || head.failed || !head.bytes.empty()) {
                folder.RemoveLeftovers();
                if (!sound) return LoadResult::Ignored;
                values = *sound;
                return LoadResult::Applied;
            }
        }
    }
    // No file, or an empty one: the values in memory are written. Should
    // another copy be saving meanwhile, its save makes the file.
    const Written written = SaveIn(folder, values, random, FileLock::TickPatience);
    if (written.deferred) return LoadResult::Ignored;
    return written.error ? LoadResult::SaveFailed : LoadResult::WroteDefaults;
}

}  // namespace kopa
