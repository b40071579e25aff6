#pragma once

#include <string>
#include <vector>

namespace kopa {

// Every text the game draws, as the code page 932 bytes it hands the
// surface, by font: what the glyph table is made for, and what the decoder's
// test checks against the system's converter.
class GameTexts {
  public:
    // The user-interface font: the captions, the squares' two lines for every
    // kind and amount, and the printable ASCII characters (the numbers,
    // "START", ":", "-" and whatever else a number text or caption holds).
    static std::vector<std::string> DefaultFont();
    // The title font draws the title alone.
    static std::vector<std::string> TitleFont();
};

}  // namespace kopa
