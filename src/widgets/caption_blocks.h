#pragma once

#include <array>

#include "widgets/caption.h"

// The captions stored scrambled, each a constant block made at compile time
// from its Shift-JIS text (the Japanese in the comments is for the reader).
namespace kopa::captions {

// "レベル": before ":" and the level number on the selector, and before " " and
// the row number on the records screen.
inline constexpr auto LevelCaption = ScrambleCaption<16>("\x83\x8C\x83\x78\x83\x8B");

// "記録": the title screen's records button.
inline constexpr auto RecordsButtonCaption = ScrambleCaption<16>("\x8B\x4C\x98\x5E");

// "戻る": the records screen's back button.
inline constexpr auto BackButtonCaption = ScrambleCaption<16>("\x96\xDF\x82\xE9");

// "ベストスコア": the heading of the records table.
inline constexpr auto RecordsHeading =
    ScrambleCaption<20>("\x83\x78\x83\x58\x83\x67\x83\x58\x83\x52\x83\x41");

// The status messages 1 to 5, as five consecutive 20-byte blocks.
inline constexpr std::array<std::array<unsigned char, 20>, 5> StatusMessages = {
    // "お休みです": a rest has begun.
    ScrambleCaption<20>("\x82\xA8\x8B\x78\x82\xDD\x82\xC5\x82\xB7"),
    // "あがり！クリア": the level is cleared.
    ScrambleCaption<20>("\x82\xA0\x82\xAA\x82\xE8\x81\x49\x83\x4E\x83\x8A\x83\x41"),
    // "行き過ぎました": the piece ran past the goal.
    ScrambleCaption<20>("\x8D\x73\x82\xAB\x89\xDF\x82\xAC\x82\xDC\x82\xB5\x82\xBD"),
    // "時間切れです": the time is up.
    ScrambleCaption<20>("\x8E\x9E\x8A\xD4\x90\xD8\x82\xEA\x82\xC5\x82\xB7"),
    // "退場になりました": knocked out.
    ScrambleCaption<20>("\x91\xDE\x8F\xEA\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB5\x82\xBD"),
};

}  // namespace kopa::captions
