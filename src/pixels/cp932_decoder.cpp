/*
 * Decodes code page 932 bytes one character at a time: Next sorts each first byte by its range,
 * and Decode calls it until the text ends.
 */
#include "pixels/cp932_decoder.h"

#include <algorithm>

#include "pixels/glyph_data.h"

namespace kopa {

namespace {

bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrail(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// A two-byte code, from the table of the game's own.
char32_t Lookup(unsigned code) {
    // The binary search needs the table in ascending order of `code`.
    const glyphs::Cp932Code* begin = glyphs::Cp932Codes;
    const glyphs::Cp932Code* end = begin + glyphs::Cp932CodeCount;
    const auto* found = std::lower_bound(
        begin, end, code, [](const glyphs::Cp932Code& c, unsigned v) { return c.code < v; });
    return found != end && found->code == code ? found->unicode : Cp932Decoder::Replacement;
}

}  // namespace

// `at` must be below bytes.size(), since the first byte is read unchecked.
char32_t Cp932Decoder::Next(std::string_view bytes, std::size_t& at) {
    const auto b = static_cast<unsigned char>(bytes[at++]);
    if (b < 0x80) return b;  // ASCII as it stands, 0x5C and 0x7E too
    // For example 0xB1 gives U+FF61 + 0x10 = U+FF71.
    if (b >= 0xA1 && b <= 0xDF) return U'\uFF61' + (b - 0xA1);  // half-width katakana
    if (!IsLead(b)) return Replacement;                         // 0x80, 0xA0, 0xFD to 0xFF
    if (at < bytes.size() && IsTrail(static_cast<unsigned char>(bytes[at]))) {
        const auto trail = static_cast<unsigned char>(bytes[at++]);
        return Lookup(b * 256u + trail);
    }
    return Replacement;
}

std::u32string Cp932Decoder::Decode(std::string_view bytes) {
    std::u32string characters;
    // Each character takes at least one byte, so this room is enough.
    characters.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) characters.push_back(Next(bytes, at));
    return characters;
}

}  // namespace kopa
