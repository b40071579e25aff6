#pragma once

#include "gfx/surface.h"

// The colours the game's screens are drawn in, by the names a player would
// give them, written out here on their own: a test that finds "dark blue"
// where the title's ground should be checks the picture against this list,
// not against the game's own constants.
namespace kopa::test::palette {

inline constexpr Colour Black = Rgb(0, 0, 0);
inline constexpr Colour White = Rgb(255, 255, 255);
inline constexpr Colour DarkBlue = Rgb(0, 0, 64);        // the title's and records' ground
inline constexpr Colour Orange = Rgb(255, 128, 0);       // a pressed button
inline constexpr Colour LightGrey = Rgb(192, 192, 192);  // a level arrow that can be used
inline constexpr Colour DarkGrey = Rgb(64, 64, 64);      // one that cannot
inline constexpr Colour Yellow = Rgb(255, 255, 0);       // a lit number box, the due gauge
inline constexpr Colour GreyBlue = Rgb(128, 128, 160);   // the instruments' frames

}  // namespace kopa::test::palette
