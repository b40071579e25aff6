/*
 * Copies a block of pixels within one image row by row and reports which logical rows changed.
 * Clip must come first, since CopyRows turns the coordinates into offsets without checking them.
 */
#include "gfx/copy_area.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kopa {

namespace {

// Whether a row already holds its source. The web page's memcmp goes a word
// at a time; there, blocks folded with XOR and OR, which vectorise, are
// several times faster.
bool SameRow(const std::uint32_t* a, const std::uint32_t* b, std::size_t words) {
#ifdef __EMSCRIPTEN__
    constexpr std::size_t Block = 64;
    std::size_t i = 0;
    for (; i + Block <= words; i += Block) {
        std::uint32_t differ = 0;
        for (std::size_t k = 0; k < Block; ++k) differ |= a[i + k] ^ b[i + k];
        if (differ != 0) return false;
    }
    std::uint32_t differ = 0;
    for (; i < words; ++i) differ |= a[i] ^ b[i];
    return differ == 0;
#else
    return std::memcmp(a, b, words * 4) == 0;
#endif
}

}  // namespace

bool CopyArea::Clip(int limitX, int limitY) {
    // With limit 12, src -3, dst 5 and length 10, both starts move by 3 to 0 and 8; the length
    // drops to 7, then to 4, the room left after dst. A length of zero or less means nothing to
    // copy.
    auto clipAxis = [](int& src, int& dst, int& length, int limit) {
        const int before = std::max(0, std::max(-src, -dst));
        src += before;
        dst += before;
        length -= before;
        length = std::min({length, limit - src, limit - dst});
    };
    clipAxis(srcX, dstX, width, limitX);
    clipAxis(srcY, dstY, height, limitY);
    return width > 0 && height > 0;
}

CopyArea::Changed CopyArea::CopyRows(std::uint32_t* bits, std::size_t stride, int n, int fromRow,
                                     int toRow) const {
    const std::size_t rowWords = static_cast<std::size_t>(width) * n;
    const std::size_t rowBytes = rowWords * 4;
    const int from = srcY * n;
    const int to = dstY * n;
    const std::size_t srcOffset = static_cast<std::size_t>(srcX) * n;
    const std::size_t dstOffset = static_cast<std::size_t>(dstX) * n;
    const int first = fromRow * n;
    const int rows = std::max(0, toRow - fromRow) * n;
    int firstChanged = std::numeric_limits<int>::max();
    int lastChanged = -1;
    for (int i = 0; i < rows; ++i) {
        // Moving down, the bottom row goes first, or an overlapping source row would be
        // overwritten before it is read. A copy split into bands needs the same order between its
        // bands.
        const int row = first + (to > from ? rows - 1 - i : i);
        std::uint32_t* into = bits + static_cast<std::size_t>(to + row) * stride + dstOffset;
        const std::uint32_t* out = bits + static_cast<std::size_t>(from + row) * stride + srcOffset;
        if (SameRow(into, out, rowWords)) continue;
        // The two areas can overlap within a row when the copy moves sideways, which memcpy does
        // not allow.
        std::memmove(into, out, rowBytes);
        firstChanged = std::min(firstChanged, row);
        lastChanged = std::max(lastChanged, row);
    }
    if (lastChanged < 0) return {};
    // At scale 3, changed pixel rows 4 to 7 become logical rows 1 to 2, counted from dstY.
    return {dstY + firstChanged / n, dstY + lastChanged / n};
}

}  // namespace kopa
