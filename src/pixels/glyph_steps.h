#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pixels/glyph_data.h"

namespace kopa {

// The glyph images of each step the texts may be drawn at: those built into
// the program, and those loaded from a step's file (the web page fetches
// each when it first draws at that step). A step's file, as make_glyphs
// writes it (little-endian):
//   "KGLY", the version 1 and the step in quarters (a byte each);
//   then for each face (FontId order): the number of glyphs (32 bits, the
//   face's count), the number of bytes of runs (32 bits), each glyph's
//   bitmap (left and top, 16 bits signed; width and height, 16 bits; the
//   offset of its runs, 32 bits), and the runs (glyph_data.h).
class GlyphSteps {
  public:
    // The images at `quarters`: loaded, or else built in; null while
    // neither.
    static const glyphs::StepImages* At(int quarters);
    // Takes the file of step `quarters` in place of what the step had;
    // false, and nothing taken, when it is not one (another step, other
    // glyphs, runs that reach past their end).
    static bool Load(int quarters, std::span<const std::uint8_t> bytes);
};

}  // namespace kopa
