#pragma once

#include <cstdint>

#include "gfx/surface.h"

// The glyphs of the game's two fonts, made from the fonts when the program is
// built, for exactly the characters its texts use (the definitions are
// generated), and the code page 932 table of those characters.
namespace kopa::glyphs {

// One glyph at one scale: a 1-bit image, rows from the top, each row
// (width + 7) / 8 bytes with the leftmost pixel in the top bit, placed with
// its top-left corner `left` device pixels right of the pen and `top` device
// pixels above the baseline.
struct Bitmap {
    std::int16_t left;
    std::int16_t top;
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t offset;  // into Face::bits
};

// A glyph's outline at the font's pixel size, as FreeType gives it: points in
// 26.6 fixed point (y up) with their tags, and the index of each contour's
// last point.
struct Contours {
    std::uint32_t points;  // first point, into Face::points and Face::tags
    std::uint16_t pointCount;
    std::uint32_t ends;  // first contour end, into Face::contourEnds
    std::uint16_t contourCount;
};

struct Glyph {
    std::uint32_t code;    // Unicode
    std::int16_t advance;  // logical pixels
    Bitmap bitmaps[2];     // at scale 1 and scale 2
    Contours outline;      // for a face that fills its glyphs at scale 2
};

struct Face {
    int ascent;           // logical pixels
    int descent;          // logical pixels
    const Glyph* glyphs;  // by code, ascending
    int count;
    const std::uint8_t* bits;
    // Too large for Qt's glyph cache at scale 2, the glyphs are filled from
    // their outlines there, placed at the exact ascent (26.6 fixed point)
    // below the text's top.
    bool fillsAtScale2;
    int exactAscent;
    const std::int32_t* points;  // x, y pairs
    const std::uint8_t* tags;
    const std::int16_t* contourEnds;
};

// By FontId.
extern const Face Faces[2];

// The two-byte and one-byte code page 932 codes the texts use, with their
// characters: a single byte b is the code b, a pair (lead, trail) is
// lead * 256 + trail.
struct Cp932Code {
    std::uint16_t code;
    std::uint32_t unicode;
};
extern const Cp932Code Cp932Codes[];
extern const int Cp932CodeCount;

}  // namespace kopa::glyphs
