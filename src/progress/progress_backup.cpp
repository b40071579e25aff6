/*
 * Keeps a copy of the progress record in a side file tied to one inode. Make replaces any earlier
 * copy and syncs the folder after a successful write; Read returns values only if the length, the
 * inode and the codec's check all agree. The side file's name is worked out once, in the
 * constructor.
 */
#include "progress/progress_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "progress/progress_folder.h"
#include "progress/record_io.h"
#include "progress/unique_fd.h"

namespace kopa {

namespace {

constexpr std::size_t InodeBytes = 8;
using Contents = std::array<unsigned char, progress::FileSize + InodeBytes>;

void PutInode(ino_t inode, unsigned char* at) {
    auto value = static_cast<std::uint64_t>(inode);
    // Low byte first on any machine: 0x0102 is stored as 2, 1 and six zeros.
    for (std::size_t i = 0; i < InodeBytes; ++i, value >>= 8)
        at[i] = static_cast<unsigned char>(value & 0xFF);
}

std::uint64_t TakeInode(const unsigned char* at) {
    std::uint64_t value = 0;
    // The test comes before the decrement, so the unsigned index runs from 7 to 0 without
    // wrapping.
    for (std::size_t i = InodeBytes; i-- > 0;) value = value << 8 | at[i];
    return value;
}

}  // namespace

ProgressBackup::ProgressBackup(const ProgressFolder& of) : folder(of), name(NameFor(of.Base())) {}

std::string ProgressBackup::NameFor(const std::string& base) {
    return ProgressFolder::SideName(base, Suffix);
}

std::optional<ProgressCodec::Values> ProgressBackup::Read(ino_t inode) const {
    const UniqueFd fd = folder.OpenOwn(name, O_RDONLY, true);
    if (!fd) return std::nullopt;
    const RecordIo::Head head = RecordIo::ReadHead(fd.Get());
    // The length is tested first, because TakeInode reads the eight bytes after the record.
    if (head.failed || head.bytes.size() < Contents().size() ||
        TakeInode(head.bytes.data() + progress::FileSize) != static_cast<std::uint64_t>(inode))
        return std::nullopt;
    const ProgressCodec::Decoded decoded =
        ProgressCodec::Decode(head.bytes.data(), head.bytes.size());
    if (decoded.verdict != ProgressCodec::Verdict::Sound) return std::nullopt;
    return decoded.values;
}

void ProgressBackup::Make(const ProgressCodec::Bytes& record, ino_t inode) const {
    Contents contents{};
    std::copy(record.begin(), record.end(), contents.begin());
    PutInode(inode, contents.data() + progress::FileSize);
    // Always a file of its own, made here: an old backup goes first.
    folder.RemoveOwn(name);
    // O_EXCL makes the open fail if something still stands at the name, and Make then gives up
    // without writing to it.
    UniqueFd fd(::openat(
        folder.Fd(), name.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!fd) return;
    // A result that tests true means failure: the partial file is unlinked.
    if (RecordIo::WriteDurably(fd.Get(), contents.data(), contents.size())) {
        fd = UniqueFd();
        ::unlinkat(folder.Fd(), name.c_str(), 0);
        return;
    }
    // Its name on the disk before the file is written over.
    folder.Sync();
}

void ProgressBackup::Remove() const {
    folder.RemoveOwn(name);
}

}  // namespace kopa
