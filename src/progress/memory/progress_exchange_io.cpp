// The memory side of ProgressExchange's whole-file reads and writes.
#include <fcntl.h>

#include <cerrno>

#include "progress/memory/memory_files.h"
#include "progress/progress_exchange.h"
#include "progress/record_io.h"
#include "progress/unique_fd.h"

namespace kopa {

// A file that cannot be opened gives the same empty result as an empty one. The size to read comes
// from the status taken at opening.
std::vector<unsigned char> ProgressExchange::Read(const std::string& path) {
    std::error_code error;
    struct stat st {};
    const UniqueFd file = UniqueFd::OpenRegular(path.c_str(), O_RDONLY, error, &st);
    if (!file) return {};
    return RecordIo::ReadHead(file.Get(), static_cast<std::size_t>(st.st_size)).bytes;
}

bool ProgressExchange::Replace(const std::string& path, std::span<const unsigned char> bytes) {
    // Removing the name first gives the bytes a new file, so a shorter record keeps no tail of a
    // longer old one.
    MemoryFiles::Remove(path);
    if (bytes.empty()) return true;
    std::error_code error;
    const UniqueFd file = UniqueFd::OpenRegular(path.c_str(), O_WRONLY | O_CREAT, error);
    return file && !RecordIo::WriteAt(file.Get(), bytes.data(), bytes.size(), 0);
}

}  // namespace kopa
