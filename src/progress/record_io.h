#pragma once

#include <sys/types.h>

#include <cstddef>
#include <system_error>
#include <vector>

namespace kopa {

// Reading and writing the head of an open file, the part that holds the
// record, without touching anything after it.
class RecordIo {
  public:
    // Bytes asked for in the one read of a file; only the first 160 count.
    static constexpr std::size_t ReadRequest = 255;

    struct Head {
        std::vector<unsigned char> bytes;  // up to ReadRequest bytes from the start
        bool failed = false;               // the read itself failed
    };
    // Up to `request` bytes from the start of the file.
    static Head ReadHead(int fd, std::size_t request = ReadRequest);

    // Writes `size` bytes at `offset`, however many calls it takes. Refuses
    // (EFBIG) what would go past the file size limit, which would otherwise
    // end the process.
    static std::error_code WriteAt(int fd, const unsigned char* bytes, std::size_t size,
                                   off_t offset);
    // The same from the start of the file, then synced to the disk.
    static std::error_code WriteDurably(int fd, const unsigned char* bytes, std::size_t size);
};

}  // namespace kopa
