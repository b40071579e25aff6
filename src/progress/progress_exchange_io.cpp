// ProgressExchange's reads and writes of the whole file, through the C
// library; the web page has a side of its own in memory.
#include <cstdio>

#include "progress/progress_exchange.h"

namespace kopa {

std::vector<unsigned char> ProgressExchange::Read(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    unsigned char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

bool ProgressExchange::Replace(const std::string& path, std::span<const unsigned char> bytes) {
    std::remove(path.c_str());
    if (bytes.empty()) return true;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace kopa
