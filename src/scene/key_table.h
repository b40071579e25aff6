#pragma once

#include "scene/command_code.h"

namespace kopa {

// The game's keys, the same in every front end: each front end turns the
// key events of its own toolkit into a letter or one of the named keys
// below, and this table says which command that key gives.
class KeyTable {
  public:
    // The keys the game uses that are not letters.
    enum class NamedKey { Enter, Up, Down };

    // A letter, either case; CommandCode::None for any other character and
    // for the letters the game does not use.
    static CommandCode ForLetter(char letter);
    static CommandCode ForNamedKey(NamedKey key);
};

}  // namespace kopa
