#include "gfx/copy_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kopa {
namespace {

TEST(CopyArea, ClipsBothRectanglesTogether) {
    struct Case {
        CopyArea copy;
        CopyArea clipped;
        bool left;
    };
    const Case cases[] = {
        {{0, 0, 10, 10, 5, 5}, {0, 0, 10, 10, 5, 5}, true},  // inside
        {{-3, 2, 10, 4, 5, 5}, {0, 2, 7, 4, 8, 5}, true},    // source starts left of the edge
        {{2, 2, 10, 4, -4, 5}, {6, 2, 6, 4, 0, 5}, true},    // target starts left of the edge
        {{15, 0, 10, 4, 0, 0}, {15, 0, 5, 4, 0, 0}, true},   // source runs past the right
        {{0, 18, 4, 10, 0, 2}, {0, 18, 4, 2, 0, 2}, true},   // source runs past the bottom
        {{0, 0, 4, 4, 25, 0}, {0, 0, -5, 4, 25, 0}, false},  // target wholly outside
        {{0, 0, 0, 4, 0, 0}, {0, 0, 0, 4, 0, 0}, false},     // nothing to copy
    };
    for (const Case& c : cases) {
        CopyArea copy = c.copy;
        EXPECT_EQ(copy.Clip(20, 20), c.left);
        if (c.left) {
            EXPECT_EQ(copy, c.clipped);
        }
    }
}

// An image of `width` by `height` words, each telling its own place.
std::vector<std::uint32_t> Numbered(int width, int height) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint32_t>(i);
    return bits;
}

TEST(CopyArea, CopiesOntoAnOverlappingAreaInEitherDirection) {
    for (const int shift : {-2, 2}) {
        std::vector<std::uint32_t> bits = Numbered(6, 10);
        const std::vector<std::uint32_t> before = bits;
        const CopyArea copy{1, 4, 3, 4, 2, 4 + shift};
        const CopyArea::Changed changed = copy.CopyRows(bits.data(), 6, 1, 0, 4);
        EXPECT_EQ(changed.first, 4 + shift);
        EXPECT_EQ(changed.last, 7 + shift);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(bits[static_cast<std::size_t>(4 + shift + y) * 6 + 2 + x],
                          before[static_cast<std::size_t>(4 + y) * 6 + 1 + x])
                    << "shift " << shift << " at " << x << ", " << y;
    }
}

TEST(CopyArea, RowsThatHoldTheirSourceAlreadyAreNotChanged) {
    // At scale 2: logical rows of two device rows each.
    std::vector<std::uint32_t> bits(8 * 16, 7);
    const CopyArea copy{0, 0, 2, 3, 2, 4};
    bits[1 * 8 + 0] = 9;  // device row 1: logical row 0 of the source
    EXPECT_EQ(copy.CopyRows(bits.data(), 8, 2, 0, 3).first, 4);
    EXPECT_EQ(copy.CopyRows(bits.data(), 8, 2, 0, 3).last, -1);  // now nothing differs
    bits[5 * 8 + 1] = 3;                                         // logical row 2 of the source
    const CopyArea::Changed changed = copy.CopyRows(bits.data(), 8, 2, 0, 3);
    EXPECT_EQ(changed.first, 6);
    EXPECT_EQ(changed.last, 6);
    EXPECT_EQ(bits[13 * 8 + 5], 3u);
    // Rows outside the range asked for are not looked at.
    bits[0] = 1;
    EXPECT_LT(copy.CopyRows(bits.data(), 8, 2, 1, 3).last, 0);
}

}  // namespace
}  // namespace kopa
