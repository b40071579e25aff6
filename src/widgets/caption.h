#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kopa {

// The key of every scrambled caption: byte i of a block is byte i of its text
// XOR key byte (i mod 16). Only the low byte of each word is used.
inline constexpr std::int32_t CaptionKey[16] = {
    0x5A17, 0x33C3, 0x0E9E, 0x7B25, 0x14D1, 0x6A6C, 0x2F4B, 0x0190,
    0x48E7, 0x5D3A, 0x7706, 0x22F9, 0x3C58, 0x09B4, 0x612D, 0x4E81,
};

// Turns a stored block back into its Shift-JIS text: the bytes up to the
// first one that decodes to zero, or all `length` bytes when none does.
// `length` is at most 1023; 0 or less gives the empty text.
std::string DecodeCaption(const unsigned char* block, int length);

template <std::size_t N>
std::string DecodeCaption(const std::array<unsigned char, N>& block) {
    return DecodeCaption(block.data(), static_cast<int>(N));
}

// The decimal text of n, as "%d" writes it.
std::string IntToText(int n);

// Builds a scrambled block of N bytes from a text literal at compile time: the
// text, its terminating zero (unless the text fills the block) and filler.
template <std::size_t N, std::size_t L>
constexpr std::array<unsigned char, N> ScrambleCaption(const char (&text)[L]) {
    static_assert(L - 1 <= N, "caption longer than its block");
    std::array<unsigned char, N> block{};
    for (std::size_t i = 0; i < N; ++i) {
        unsigned char plain = 0;
        if (i < L - 1)
            plain = static_cast<unsigned char>(text[i]);
        else if (i > L - 1)
            plain = static_cast<unsigned char>(0x5B + 29 * i);  // filler, never read
        block[i] = static_cast<unsigned char>(plain ^ (CaptionKey[i % 16] & 0xFF));
    }
    return block;
}

}  // namespace kopa
