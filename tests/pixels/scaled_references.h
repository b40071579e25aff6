#pragma once

// The pictures of the reference states at the whole scales 2, 3 and 4, as
// the pixel surface drew them before it drew at quarter steps, recorded by
// make_references --scaled in references/scaled/. Each file NAME_at_N.runs
// holds what the state's picture (the visible rows, 550 n by 550 n device
// pixels) changes from the picture before it: for the first state that is
// its own picture at scale 1 with each pixel enlarged to an n by n block,
// for every other one the state before it in ReferenceStates at the same
// scale. The file is zlib data led by its length (4 bytes big-endian, as
// Qt's qCompress writes it); inside, numbers of seven bits a byte, low bits
// first, the top bit set on every byte but a number's last:
//   the palette's size, then each colour as 0xRRGGBB;
//   then the runs, row by row, left to right, each four numbers: the rows
//   since the last run's row (the first run's from row 0), the run's first
//   column (counted from the end of the last run when on the same row), its
//   length and its colour's place in the palette.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/picture_file.h"

namespace kopa::test {

// `picture` with the changes the file at `path` holds laid over it; false
// when the file is missing or does not read as its format says.
inline bool ApplyScaledRuns(const std::string& path, Picture& picture) {
    const std::optional<std::vector<unsigned char>> read = ReadLengthLedZlib(path);
    if (!read) return false;
    const std::vector<unsigned char>& bytes = *read;
    std::size_t at = 0;
    bool ok = true;
    auto next = [&]() -> unsigned {
        unsigned value = 0;
        for (int shift = 0; shift < 32; shift += 7) {
            if (at >= bytes.size()) break;
            const unsigned char b = bytes[at++];
            value |= static_cast<unsigned>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return value;
        }
        ok = false;
        return 0;
    };
    if (bytes.empty()) return false;
    std::vector<std::uint32_t> palette(next());
    for (std::uint32_t& colour : palette) colour = 0xFF000000u | next();
    int row = 0;
    int column = 0;
    while (ok && at < bytes.size()) {
        const unsigned down = next();
        const unsigned from = next();
        const unsigned length = next();
        const unsigned colour = next();
        if (!ok) return false;
        row += static_cast<int>(down);
        column = down == 0 ? column + static_cast<int>(from) : static_cast<int>(from);
        if (row >= picture.height || colour >= palette.size() ||
            column + static_cast<long long>(length) > picture.width)
            return false;
        for (unsigned i = 0; i < length; ++i)
            picture.pixels[static_cast<std::size_t>(row) * picture.width + column + i] =
                palette[colour];
        column += static_cast<int>(length);
    }
    return ok;
}

}  // namespace kopa::test
