// The Win32 side of ProgressBackup: the same file, made and removed by name
// in the progress file's folder, and hidden.
#include "progress/progress_backup.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "progress/progress_folder.h"
#include "progress/record_io.h"
#include "progress/unique_fd.h"
#include "progress/win32/win32_names.h"

namespace kopa {

namespace {

// The inode takes eight bytes whatever the width of ino_t, directly behind the record's
// progress::FileSize bytes.
constexpr std::size_t InodeBytes = 8;
using Contents = std::array<unsigned char, progress::FileSize + InodeBytes>;

// Lowest byte first: 0x0102 is stored as 02 01 and six zero bytes, the order TakeInode undoes.
void PutInode(ino_t inode, unsigned char* at) {
    auto value = static_cast<std::uint64_t>(inode);
    for (std::size_t i = 0; i < InodeBytes; ++i, value >>= 8)
        at[i] = static_cast<unsigned char>(value & 0xFF);
}

std::uint64_t TakeInode(const unsigned char* at) {
    std::uint64_t value = 0;
    // Goes from the last byte to the first; testing i before the decrement lets the unsigned index
    // reach 0 and stop there.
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
    // The length is tested before TakeInode looks behind the record, so a short file is refused,
    // not overrun. An inode other than the caller's also counts as no backup.
    const RecordIo::Head head = RecordIo::ReadHead(fd.Get());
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
    // CREATE_NEW fails while an old backup still has the name, and then none is made. DELETE
    // access lets a failed write be undone through this handle.
    HANDLE handle =
        ::CreateFileW(Win32Names::Widen(folder.FolderName() + name).c_str(),
                      GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    const UniqueFd fd(::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY));
    // Once wrapped, the handle belongs to fd, which closes it; only a failed wrap leaves that to
    // be done here.
    if (!fd) {
        ::CloseHandle(handle);
        return;
    }
    // An error code is true on failure: a partly written file is marked for deletion and goes once
    // fd closes.
    if (RecordIo::WriteDurably(fd.Get(), contents.data(), contents.size())) {
        FILE_DISPOSITION_INFO gone{};
        gone.DeleteFile = TRUE;
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
    }
}

void ProgressBackup::Remove() const {
    folder.RemoveOwn(name);
}

}  // namespace kopa
