#include "progress/progress_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "progress/file_lock.h"
#include "progress/progress_backup.h"
#include "progress/progress_folder.h"
#include "progress/record_io.h"
#include "progress/unique_fd.h"

namespace kopa {

namespace {

// The file a save writes, open for writing and, where the player may, for
// reading too.
struct Target {
    UniqueFd fd;
    struct stat st {};
    bool readable = false;
};

Target OpenTarget(const ProgressFolder& folder, int create, std::error_code& error) {
    Target target;
    target.fd = folder.Open(O_RDWR | create, error, &target.st);
    target.readable = !error;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        target.fd = folder.Open(O_WRONLY | create, error, &target.st);
    return target;
}

// What the file holds before a save writes over it.
struct Held {
    std::optional<ProgressCodec::Values> values;  // when the file or its backup is sound
    std::optional<ProgressCodec::Bytes> record;   // the file's own sound record
};

std::optional<ProgressCodec::Values> Sound(const RecordIo::Head& head) {
    if (head.failed) return std::nullopt;
    const ProgressCodec::Decoded decoded =
        ProgressCodec::Decode(head.bytes.data(), head.bytes.size());
    if (decoded.verdict != ProgressCodec::Verdict::Sound) return std::nullopt;
    return decoded.values;
}

Held ReadHeld(const Target& target, const ProgressBackup& backup) {
    Held held;
    if (!target.readable) return held;
    const RecordIo::Head head = RecordIo::ReadHead(target.fd.Get());
    held.values = Sound(head);
    if (held.values) {
        ProgressCodec::Bytes record{};
        std::copy_n(head.bytes.begin(), std::min(head.bytes.size(), record.size()), record.begin());
        held.record = record;
    } else {
        held.values = backup.Read(target.st.st_ino);
    }
    return held;
}

// The save of `values` to the file in `folder`.
std::error_code SaveIn(const ProgressFolder& folder, const ProgressCodec::Values& values,
                       RandomSource& random) {
    folder.RemoveLeftovers();
    std::error_code error;
    Target target = OpenTarget(folder, 0, error);
    if (error == std::errc::no_such_file_or_directory) {
        const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, random);
        error = folder.Create(bytes.data(), bytes.size());
        if (error != std::errc::file_exists) return error;
        // Another copy made it first, or the name is a link to nothing.
        target = OpenTarget(folder, 0, error);
        if (error == std::errc::no_such_file_or_directory)
            target = OpenTarget(folder, O_CREAT, error);
    }
    if (error) return error;

    const FileLock lock(target.fd.Get(), FileLock::Kind::Exclusive);
    const ProgressBackup backup(folder);
    const Held held = ReadHeld(target, backup);
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(
        held.values ? ProgressFile::Merge(values, *held.values) : values, random);
    // A backup the torn file still needs is kept as it is until then.
    if (held.record) backup.Make(*held.record, target.st.st_ino);
    error = RecordIo::WriteDurably(target.fd.Get(), bytes.data(), bytes.size());
    if (!error) backup.Remove();
    return error;
}

}  // namespace

bool ProgressFile::IsTemporaryName(const std::string& name, const std::string& base) {
    return ProgressFolder::IsTemporaryName(name, base);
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
    const ProgressFolder folder(path, error);
    if (!error) error = SaveIn(folder, values, random);
    using Outcome = SaveResult::Outcome;
    return {error ? Outcome::Failed : Outcome::Saved, path, error};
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
            const FileLock lock(fd.Get(), FileLock::Kind::Shared);
            const RecordIo::Head head = RecordIo::ReadHead(fd.Get());
            std::optional<ProgressCodec::Values> sound = Sound(head);
            if (!sound) sound = ProgressBackup(folder).Read(st.st_ino);
            if (sound || head.failed || !head.bytes.empty()) {
                folder.RemoveLeftovers();
                if (!sound) return LoadResult::Ignored;
                values = *sound;
                return LoadResult::Applied;
            }
        }
    }
    // No file, or an empty one: the values in memory are written.
    return SaveIn(folder, values, random) ? LoadResult::SaveFailed : LoadResult::WroteDefaults;
}

}  // namespace kopa
