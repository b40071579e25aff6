#pragma once

#include <cstddef>
#include <cstdint>

namespace kopa {

// A block copy within a surface, in logical pixels: width by height pixels
// from (srcX, srcY) to (dstX, dstY). The surfaces share its clipping and its
// row by row copy, which leaves alone the rows that already hold their source.
struct CopyArea {
    int srcX = 0;
    int srcY = 0;
    int width = 0;
    int height = 0;
    int dstX = 0;
    int dstY = 0;

    bool operator==(const CopyArea&) const = default;

    // Clips both rectangles to a surface of limitX by limitY pixels, moving
    // them together; false when nothing is left to copy.
    bool Clip(int limitX, int limitY);

    // The logical rows of the target that the copy changed, top and bottom
    // included; none when last < first.
    struct Changed {
        int first = 0;
        int last = -1;
    };
    // Copies rows fromRow to toRow (rows of the copy, the end excluded) of an
    // image of 32-bit pixels at scale n, `stride` words a row, skipping the
    // rows whose target already holds the source. Copying down onto an
    // overlapping area starts from the bottom row.
    Changed CopyRows(std::uint32_t* bits, std::size_t stride, int n, int fromRow, int toRow) const;
};

}  // namespace kopa
