#include "progress/progress_backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "progress/progress_folder.h"
#include "progress/unique_fd.h"

namespace kopa {

namespace {

// What a backup holds: a tag, then the old record, the new one and the
// file's bytes before.
constexpr char Tag[] = "KOPA-BK2";
constexpr std::size_t TagSize = sizeof Tag - 1;
constexpr std::size_t Record = progress::FileSize;
constexpr int Sources = 3;
using Contents = std::array<unsigned char, TagSize + Sources * Record>;

// Whether every byte of the file's record is one of the sources' at its
// place. A record is sound from 160 bytes on, so a torn one may be as short.
bool TornBetween(const RecordIo::Head& head, const unsigned char* sources) {
    if (head.failed || head.bytes.size() < progress::BlockSize) return false;
    const std::size_t size = std::min(head.bytes.size(), Record);
    for (std::size_t i = 0; i < size; ++i) {
        bool found = false;
        for (int s = 0; s < Sources && !found; ++s)
            found = head.bytes[i] == sources[s * Record + i];
        if (!found) return false;
    }
    return true;
}

}  // namespace

ProgressBackup::ProgressBackup(const ProgressFolder& of, uid_t recordOwner)
    : folder(of), owner(recordOwner), base(of.Base()) {}

std::string ProgressBackup::NameFor(const std::string& base, int k) {
    return ProgressFolder::SideName(
        base, k == 0 ? std::string(Suffix) : Suffix + ("-" + std::to_string(k + 1)));
}

std::optional<ProgressCodec::Bytes> ProgressBackup::Read(const RecordIo::Head& head) const {
    for (int k = 0; k < NameCount; ++k) {
        const UniqueFd fd = folder.OpenOwn(NameFor(base, k), O_RDONLY, true, owner);
        if (!fd) continue;
        const RecordIo::Head backup = RecordIo::ReadHead(fd.Get(), Contents().size());
        if (backup.failed || backup.bytes.size() < Contents().size() ||
            std::memcmp(backup.bytes.data(), Tag, TagSize) != 0)
            continue;
        const unsigned char* old = backup.bytes.data() + TagSize;
        if (!TornBetween(head, old)) continue;
        if (ProgressCodec::Decode(old, Record).verdict != ProgressCodec::Verdict::Sound) continue;
        ProgressCodec::Bytes record{};
        std::copy_n(old, Record, record.begin());
        return record;
    }
    return std::nullopt;
}

ProgressBackup::Made ProgressBackup::Make(const ProgressCodec::Bytes& old,
                                          const ProgressCodec::Bytes& written,
                                          const ProgressCodec::Bytes& prior) const {
    Contents contents{};
    std::memcpy(contents.data(), Tag, TagSize);
    std::copy(old.begin(), old.end(), contents.begin() + TagSize);
    std::copy(written.begin(), written.end(), contents.begin() + TagSize + Record);
    std::copy(prior.begin(), prior.end(), contents.begin() + TagSize + 2 * Record);
    // The first pass keeps the backups there are, one of which a torn file
    // may still need, until the new one is on the disk; should they take
    // every free name, they go and the second pass tries again.
    for (int pass = 0; pass < 2; ++pass) {
        bool others = false;
        for (int k = 0; k < NameCount; ++k) {
            const std::string name = NameFor(base, k);
            UniqueFd fd = folder.MakeOwn(name);
            if (!fd) {
                if (errno != EEXIST) return Made::NotMade;
                others = others || !folder.OpenOwn(name, O_RDONLY, false, owner);
                continue;
            }
            // Made by root for another user's record: that user's, so that
            // the user's own saves can replace and remove it.
            folder.GiveTo(fd.Get(), owner);
            if (RecordIo::WriteDurably(fd.Get(), contents.data(), contents.size())) {
                fd = UniqueFd();
                folder.RemoveOwn(name, owner);
                return Made::NotMade;
            }
            for (int j = 0; j < NameCount; ++j)
                if (j != k) folder.RemoveOwn(NameFor(base, j), owner);
            // Its name on the disk before the file is written over.
            folder.Sync();
            return Made::Made;
        }
        if (pass == 1) return others ? Made::NoName : Made::NotMade;
        Remove();
    }
    return Made::NotMade;
}

void ProgressBackup::Remove() const {
    for (int k = 0; k < NameCount; ++k) folder.RemoveOwn(NameFor(base, k), owner);
}

}  // namespace kopa
