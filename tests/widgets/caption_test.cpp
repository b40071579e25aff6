/*
 * Checks that a scrambled caption block turns back into its plain bytes and that IntToText writes
 * an int in decimal. Scramble builds 20-byte blocks from readable text, so a test can choose where
 * the terminator falls and what follows it. DecodeCaption then reads a block either whole or
 * through a pointer and a length.
 */
#include "widgets/caption.h"

#include <gtest/gtest.h>

#include <climits>

#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

// XORs the text, one terminating zero and 0xEE filler with the key, which repeats after 16 bytes.
// A text of 20 bytes or more leaves no room for the terminator, and its tail is dropped.
std::array<unsigned char, 20> Scramble(const std::string& plain) {
    std::array<unsigned char, 20> block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        unsigned char p = i < plain.size()    ? static_cast<unsigned char>(plain[i])
                          : i == plain.size() ? 0
                                              : 0xEE;
        block[i] = static_cast<unsigned char>(p ^ (CaptionKey[i % 16] & 0xFF));
    }
    return block;
}

TEST(DecodeCaption, FirstByteZeroGivesEmptyText) {
    auto block = Scramble(std::string("\0abc", 4));
    EXPECT_EQ(DecodeCaption(block), "");
}

TEST(DecodeCaption, FullBlockWithoutTerminatorGivesAllBytes) {
    std::string text = "ABCDEFGHIJKLMNOP";
    auto block20 = Scramble(text);
    // Scramble put the terminator at index 16, so a length of 16 ends the text before it is
    // reached.
    EXPECT_EQ(DecodeCaption(block20.data(), 16), text);
}

TEST(DecodeCaption, BytesAfterTheTerminatorDoNotCount) {
    auto a = Scramble(std::string("hi\0xyz", 6));
    auto b = Scramble(std::string("hi\0qqq", 6));
    EXPECT_EQ(DecodeCaption(a), "hi");
    EXPECT_EQ(DecodeCaption(b), "hi");
}

TEST(DecodeCaption, KeyRestartsAtSixteenWithinTwentyByteBlocks) {
    std::string text = "0123456789abcdefWXY";  // 19 bytes and a terminator
    auto block = Scramble(text);
    // Bytes 0 and 16 share a key byte, which cancels out and leaves the XOR of the plain
    // characters.
    EXPECT_EQ(block[16] ^ block[0], static_cast<unsigned char>('W' ^ '0'));
    EXPECT_EQ(DecodeCaption(block), text);
}

TEST(DecodeCaption, NoLengthDecodesNothing) {
    auto block = Scramble("abc");
    EXPECT_EQ(DecodeCaption(block.data(), 0), "");
    EXPECT_EQ(DecodeCaption(block.data(), -3), "");
}

TEST(DecodeCaption, CompileTimeBlocksMatchTheSameTextAndKey) {
    constexpr auto a = ScrambleCaption<16>("\x83\x8C\x83\x78\x83\x8B");
    constexpr auto b = ScrambleCaption<16>("\x83\x8C\x83\x78\x83\x8B");
    EXPECT_EQ(a, b);
    EXPECT_EQ(DecodeCaption(captions::LevelCaption), "\x83\x8C\x83\x78\x83\x8B");
    EXPECT_EQ(DecodeCaption(captions::StatusMessages[4]),
              "\x91\xDE\x8F\xEA\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB5\x82\xBD");
}

TEST(IntToText, WritesAsPercentD) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-1), "-1");
    EXPECT_EQ(IntToText(57), "57");
    EXPECT_EQ(IntToText(INT_MAX), "2147483647");
    EXPECT_EQ(IntToText(INT_MIN), "-2147483648");
}

}  // namespace
}  // namespace kopa
