#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kopa {

// Reads the game's code page 932 texts as Windows reads them: single bytes
// are ASCII (0x5C a backslash, 0x7E a tilde) or half-width katakana; the
// two-byte characters are those the glyph table holds, the characters of
// every text the game draws. A lead byte with a trail byte after it is one
// character, U+FFFD when the table does not know it; a lead byte without one
// (a byte that cannot follow a lead, or the end of the text) is U+FFFD, and
// the byte after it is read anew; so are the bytes 0x80, 0xA0 and 0xFD to
// 0xFF, which start no character.
class Cp932Decoder {
  public:
    static constexpr char32_t Replacement = 0xFFFD;

    static std::u32string Decode(std::string_view bytes);
    // The character that starts at byte `at`, and `at` moved past it; with
    // no memory taken, for the painters.
    static char32_t Next(std::string_view bytes, std::size_t& at);
};

}  // namespace kopa
