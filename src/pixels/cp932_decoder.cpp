/*
 * Turns code page 932 bytes into Unicode in one pass from the left; starting midway could mistake
 * a trail byte for ASCII or for a lead. Malformed or unknown codes give the replacement character
 * and decoding goes on.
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
    const glyphs::Cp932Code* begin = glyphs::Cp932Codes;
    const glyphs::Cp932Code* end = begin + glyphs::Cp932CodeCount;
    // The binary search relies on the table being sorted by code.
    const auto* found = std::lower_bound(
        begin, end, code, [](const glyphs::Cp932Code& c, unsigned v) { return c.code < v; });
    return found != end && found->code == code ? found->unicode : Cp932Decoder::Replacement;
}

}  // namespace

std::u32string Cp932Decoder::Decode(std::string_view bytes) {
    std::u32string characters;
    characters.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            characters.push_back(b);  // ASCII as it stands, 0x5C and 0x7E too
        } else if (b >= 0xA1 && b <= 0xDF) {
            // For example 0xB1 lies 16 past 0xA1 and becomes U+FF71.
            characters.push_back(U'\uFF61' + (b - 0xA1));  // half-width katakana
        } else if (!IsLead(b)) {
            characters.push_back(Replacement);  // 0x80, 0xA0, 0xFD to 0xFF
        } else if (i + 1 < bytes.size() && IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
            characters.push_back(Lookup(b * 256u + static_cast<unsigned char>(bytes[i + 1])));
            ++i;
        } else {
            // Only the lead is used up, so the next byte is read afresh: 0x82 0x0A gives a
            // replacement, then the line feed.
            characters.push_back(Replacement);
        }
    }
    return characters;
}

}  // namespace kopa
